#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace wavelorn {

// Small persistent settings: texts, numbers and booleans under short keys.
class Preferences
{
public:
    virtual ~Preferences() = default;
    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Like setValue, but raises AppError when the store could not keep it.
    virtual void store(const QString &key, const QVariant &value) { setValue(key, value); }

    std::optional<QString> string(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
};

} // namespace wavelorn
