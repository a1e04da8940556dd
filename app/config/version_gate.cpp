/*
 * Decides from limits read out of JSON whether an app version should or must be updated.
 * fromJson() keeps a limit only when isVersionText() accepts it, so a limit from a document
 * reaches compareVersions() as groups of digits. updateSeverity() turns the comparisons into one
 * answer. Store links are a separate lookup, with the document's entries ahead of the built-in
 * ones.
 */
#include "config/version_gate.h"

#include <QRegularExpression>

namespace wavelorn {

namespace {

// The product's download page; the desktops and Android have no store link of their own.
const QLatin1String kDownloadPage("https://wavelorn.app/download");

// An integer part without leading zeros; a part that is not all digits reads as 0.
QStringView integerPart(QStringView part)
{
    if (part.isEmpty())
        return {};
    for (QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    // "007" becomes "7" and "000" becomes empty, the same as a missing part, which is what makes
    // 1.2 equal to 1.2.0.
    qsizetype first = 0;
    while (first < part.size() && part[first] == QLatin1Char('0'))
        ++first;
    return part.mid(first);
}

std::optional<QString> versionText(const QJsonValue &value)
{
    if (!value.isString() || !isVersionText(value.toString()))
        return std::nullopt;
    return value.toString();
}

} // namespace

bool isVersionText(const QString &text)
{
    // Anchored: a bare "$" would accept a trailing newline.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+){0,3}")));
    return pattern.match(text).hasMatch();
}

// For 1.10 against 1.9 the first parts match, then "10" is longer than "9", so the result is 1.
// The digits are never converted to a number, so a long part cannot overflow.
int compareVersions(const QString &a, const QString &b)
{
    const QList<QStringView> left = QStringView(a).split(QLatin1Char('.'));
    const QList<QStringView> right = QStringView(b).split(QLatin1Char('.'));
    const qsizetype parts = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < parts; ++i) {
        const QStringView x = i < left.size() ? integerPart(left[i]) : QStringView();
        const QStringView y = i < right.size() ? integerPart(right[i]) : QStringView();
        // Without leading zeros the longer number is the larger; equal lengths compare by digits.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

std::optional<QString> VersionGate::storeUrlFor(const QString &platform) const
{
    if (const auto it = storeUrl.constFind(platform); it != storeUrl.cend())
        return *it;
    return builtInStoreUrl(platform);
}

std::optional<QString> VersionGate::builtInStoreUrl(const QString &platform)
{
    // Names must match exactly. A platform not listed, such as "ios", has a link only if the
    // document brings one.
    static const QStringList withDownloadPage{QStringLiteral("macos"), QStringLiteral("linux"),
                                              QStringLiteral("windows"), QStringLiteral("android")};
    if (withDownloadPage.contains(platform))
        return QString(kDownloadPage);
    return std::nullopt;
}

VersionGate VersionGate::fromJson(const QJsonValue &json)
{
    VersionGate gate;
    if (!json.isObject())
        return gate;
    const QJsonObject object = json.toObject();
    const QJsonValue urls = object.value(QLatin1String("storeUrl"));
    if (urls.isObject()) {
        const QJsonObject map = urls.toObject();
        // An entry that is not a string is skipped alone; the other links stay.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().isString())
                gate.storeUrl.insert(it.key(), it.value().toString());
    }
    // A missing or malformed limit becomes none, which turns that check off in updateSeverity().
    gate.minimum = versionText(object.value(QLatin1String("minimum")));
    gate.recommended = versionText(object.value(QLatin1String("recommended")));
    if (const QJsonValue message = object.value(QLatin1String("message")); message.isString())
        gate.message = message.toString();
    return gate;
}

QJsonObject VersionGate::toJson() const
{
    QJsonObject object;
    if (minimum)
        object.insert(QLatin1String("minimum"), *minimum);
    if (recommended)
        object.insert(QLatin1String("recommended"), *recommended);
    if (message)
        object.insert(QLatin1String("message"), *message);
    if (!storeUrl.isEmpty()) {
        QJsonObject urls;
        for (auto it = storeUrl.cbegin(); it != storeUrl.cend(); ++it)
            urls.insert(it.key(), it.value());
        object.insert(QLatin1String("storeUrl"), urls);
    }
    return object;
}

// The minimum is tested first, since a version below both limits must get the stronger answer.
// With minimum 2.0 and recommended 2.5, version 1.9 is Required, 2.1 is Recommended and 2.5 is
// None, because a version equal to a limit passes.
UpdateSeverity updateSeverity(const VersionGate &gate, const QString &appVersion)
{
    // An app version such as "dev" cannot be ranked, so it is never asked to update.
    if (!isVersionText(appVersion))
        return UpdateSeverity::None;
    if (gate.minimum && compareVersions(appVersion, *gate.minimum) < 0)
        return UpdateSeverity::Required;
    if (gate.recommended && compareVersions(appVersion, *gate.recommended) < 0)
        return UpdateSeverity::Recommended;
    return UpdateSeverity::None;
}

} // namespace wavelorn
