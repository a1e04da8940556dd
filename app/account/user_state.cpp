/*
 * Converts the user record to and from JSON through one table that pairs each key with its member.
 * Writing and reading walk the same table, so the two directions cannot disagree about a key.
 */
#include "account/user_state.h"

#include "core/errors.h"

namespace wavelorn {

namespace {

struct Field
{
    const char *key;
    std::optional<QString> UserState::*member;
};

// A new text field needs a row here, otherwise it is lost when the user is written and read back.
constexpr Field kFields[] = {
    {"username", &UserState::username},       {"user_id", &UserState::userId},
    {"oidc_sub", &UserState::oidcSub},        {"display_name", &UserState::displayName},
    {"email", &UserState::email},
};

} // namespace

QJsonObject UserState::toJson() const
{
    QJsonObject json;
    for (const Field &field : kFields) {
        // The test is for presence, not content: a field set to "" is written, an unset one is
        // skipped.
        if (const auto &value = this->*field.member)
            json.insert(QLatin1String(field.key), *value);
    }
    return json;
}

UserState UserState::fromJson(const QJsonObject &json)
{
    UserState user;
    for (const Field &field : kFields) {
        const QJsonValue value = json.value(QLatin1String(field.key));
        if (value.isUndefined() || value.isNull())
            continue;
        // One wrong type rejects the whole user; the fields read so far are dropped with the local
        // object.
        if (!value.isString())
            throw FormatError(QStringLiteral("user field \"%1\" is not a text").arg(QLatin1String(field.key)));
        user.*field.member = value.toString();
    }
    return user;
}

} // namespace wavelorn
