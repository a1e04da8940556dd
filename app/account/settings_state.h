#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace wavelorn {

// The listener's settings. syncServerHost is always the built-in service base URL; it is kept
// for the screens that show it, never read back from storage.
class SettingsState
{
    Q_GADGET
    Q_PROPERTY(QString syncServerHost MEMBER syncServerHost CONSTANT)
    Q_PROPERTY(ThemeMode themeMode MEMBER themeMode CONSTANT)
    Q_PROPERTY(QString themeModeName READ themeModeName CONSTANT)
public:
    enum class ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)

    QString syncServerHost;
    ThemeMode themeMode = ThemeMode::System;

    // "system", "light", "dark".
    static QString nameOf(ThemeMode mode);
    // Exactly "light" or "dark"; anything else (other case included) is system.
    static ThemeMode themeModeFromName(const QString &name);
    QString themeModeName() const { return nameOf(themeMode); }

    // {"syncServerHost": text, "themeMode": "system" | "light" | "dark"}
    QJsonObject toJson() const;
    static SettingsState fromJson(const QJsonObject &json);

    friend bool operator==(const SettingsState &, const SettingsState &) = default;
};

using ThemeMode = SettingsState::ThemeMode;

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::SettingsState)
