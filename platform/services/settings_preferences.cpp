/*
 * Stores preferences through QSettings and flushes each change to disk at once. setValue() and
 * remove() do not report a failed write; store() does, by throwing.
 */
#include "services/settings_preferences.h"

#include "core/errors.h"

namespace wavelorn {

SettingsPreferences::SettingsPreferences()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Wavelorn"),
                                             QStringLiteral("Wavelorn")))
{
}

// Always the INI format, at a path of the caller's choosing, as tests need.
SettingsPreferences::SettingsPreferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

std::optional<QVariant> SettingsPreferences::value(const QString &key) const
{
    // Checked first so that a missing key differs from one stored with an empty value.
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

void SettingsPreferences::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    // Written at once: a crash must not lose what the listener just set.
    m_settings->sync();
}

void SettingsPreferences::store(const QString &key, const QVariant &value)
{
    setValue(key, value);
    // setValue has already synced, so the status covers the actual write to disk.
    if (m_settings->status() != QSettings::NoError)
        throw AppError(QStringLiteral("Could not write the settings file %1").arg(m_settings->fileName()));
}

void SettingsPreferences::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
}

} // namespace wavelorn
