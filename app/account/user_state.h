#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace wavelorn {

// The signed-in user as known on this computer. Every field may be missing; the empty user has
// none of them.
class UserState
{
    Q_GADGET
    Q_PROPERTY(QString username READ usernameText CONSTANT)
    Q_PROPERTY(QString userId READ userIdText CONSTANT)
    Q_PROPERTY(QString oidcSub READ oidcSubText CONSTANT)
    Q_PROPERTY(QString displayName READ displayNameText CONSTANT)
    Q_PROPERTY(QString email READ emailText CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty CONSTANT)
public:
    std::optional<QString> username;
    std::optional<QString> userId;
    std::optional<QString> oidcSub;
    std::optional<QString> displayName;
    std::optional<QString> email;

    bool isEmpty() const { return *this == UserState(); }

    // Keys "username", "user_id", "oidc_sub", "display_name", "email"; only set fields are written.
    QJsonObject toJson() const;
    // Absent and null keys give none; a value that is not a text raises FormatError.
    static UserState fromJson(const QJsonObject &json);

    QString usernameText() const { return username.value_or(QString()); }
    QString userIdText() const { return userId.value_or(QString()); }
    QString oidcSubText() const { return oidcSub.value_or(QString()); }
    QString displayNameText() const { return displayName.value_or(QString()); }
    QString emailText() const { return email.value_or(QString()); }

    friend bool operator==(const UserState &, const UserState &) = default;
};

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::UserState)
