#include "playback/icy_parser.h"

namespace wavelorn {

namespace {

// What a regular expression's "." does not match.
bool isLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

} // namespace

std::optional<QString> parseIcyTitle(QByteArrayView block)
{
    qsizetype end = block.size();
    while (end > 0 && block[end - 1] == '\0')
        --end;
    if (end == 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(block.first(end));

    // The first "StreamTitle='" whose text reaches a "';" before a line break. A failed scan
    // tells about every later start before the break too, so the search stays linear.
    static constexpr QStringView prefix = u"StreamTitle='";
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(prefix, from);
        if (start < 0)
            return std::nullopt;
        const qsizetype body = start + prefix.size();
        qsizetype i = body;
        for (; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (isLineTerminator(c))
                break;
            if (c == u'\'' && i + 1 < text.size() && text.at(i + 1) == u';')
                return text.mid(body, i - body);
        }
        if (i >= text.size())
            return std::nullopt;
        from = i + 1;
    }
}

std::optional<qint64> parseIcyMetaint(QByteArrayView value)
{
    const QByteArrayView digits = value.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 metaint = digits.toLongLong(&ok);
    if (!ok || metaint <= 0)
        return std::nullopt;
    return metaint;
}

} // namespace wavelorn
