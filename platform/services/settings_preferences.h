#pragma once

#include "platform/preferences.h"

#include <QSettings>

#include <memory>

namespace wavelorn {

// Preferences in the platform's native settings store (an INI file under XDG_CONFIG_HOME here).
class SettingsPreferences final : public Preferences
{
public:
    SettingsPreferences();
    explicit SettingsPreferences(const QString &filePath);

    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    void store(const QString &key, const QVariant &value) override;

    QString fileName() const { return m_settings->fileName(); }

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace wavelorn
