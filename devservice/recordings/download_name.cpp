#include "recordings/download_name.h"

#include <QString>

#include <string_view>

namespace wavelorn::devservice {

namespace {

constexpr qsizetype kMaxNameChars = 120;

// The name as a person would save it: no control characters or quotes, no folder separators,
// spaces collapsed.
QString cleanDownloadName(const QString &raw)
{
    QString name;
    for (const QChar c : raw) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('"'))
            continue;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            name += QLatin1Char('-');
        else
            name += c;
    }
    name = name.simplified();
    if (name.size() > kMaxNameChars) {
        name.truncate(kMaxNameChars);
        if (name.back().isHighSurrogate())
            name.chop(1);
        name = name.trimmed();
    }
    return name;
}

// Accents dropped (é becomes e), anything else beyond printable ASCII an underscore; "%" too,
// as some clients decode it.
std::string asciiFallback(const QString &name)
{
    std::string out;
    for (const QChar c : name.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t u = c.unicode();
        out += (u >= 0x20 && u < 0x7f && u != '%' && u != '"' && u != '\\') ? char(u) : '_';
    }
    return out;
}

// RFC 8187 value characters kept as they are; every other byte as %XX.
std::string percentEncodedUtf8(const QString &name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char byte : name.toStdString()) {
        const unsigned char c = static_cast<unsigned char>(byte);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("!#$&+-.^_`|~").find(char(c)) != std::string_view::npos;
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

} // namespace

std::string attachmentDisposition(const Recording &recording, const std::string &extension)
{
    QString name = cleanDownloadName(QString::fromStdString(recording.trackTitle));
    if (name.isEmpty())
        name = cleanDownloadName(QString::fromStdString(recording.stationName));
    if (name.isEmpty())
        name = QStringLiteral("recording");
    std::string fallback = asciiFallback(name);
    // A name in another script leaves only underscores: a plain one reads better.
    if (fallback.find_first_not_of("_ -.") == std::string::npos)
        fallback = "recording";
    const std::string dotExtension = extension.empty() ? std::string() : '.' + extension;
    std::string value = "attachment; filename=\"" + fallback + dotExtension + '"';
    bool ascii = true;
    for (const QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii)
        value += "; filename*=UTF-8''" + percentEncodedUtf8(name + QString::fromStdString(dotExtension));
    return value;
}

} // namespace wavelorn::devservice
