/*
 * Converts the settings to and from JSON, with the theme mode as a lower-case name.
 */
#include "account/settings_state.h"

namespace wavelorn {

QString SettingsState::nameOf(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    // System shares this return with values outside the enum, so the name is never empty.
    return QStringLiteral("system");
}

SettingsState::ThemeMode SettingsState::themeModeFromName(const QString &name)
{
    if (name == QLatin1String("light"))
        return ThemeMode::Light;
    if (name == QLatin1String("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

QJsonObject SettingsState::toJson() const
{
    return QJsonObject{{QStringLiteral("syncServerHost"), syncServerHost},
                       {QStringLiteral("themeMode"), nameOf(themeMode)}};
}

// Does not fail: a missing or non-text host becomes empty, and such a theme becomes System.
SettingsState SettingsState::fromJson(const QJsonObject &json)
{
    SettingsState settings;
    settings.syncServerHost = json.value(QLatin1String("syncServerHost")).toString();
    settings.themeMode = themeModeFromName(json.value(QLatin1String("themeMode")).toString());
    return settings;
}

} // namespace wavelorn
