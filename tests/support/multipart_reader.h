/*
 * Parses multipart bodies so that tests can check what an upload sent. The overload taking
 * HttpHeaders picks out the Content-Type and passes it on; the main one takes the boundary from
 * it, checks both ends of the body and then walks it part by part. A broken rule on the way gives
 * none, not a partial list.
 */
#pragma once

#include "api/http_types.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>

#include <optional>

namespace wavelorn::testing {

// Reads a multipart/form-data body back, strictly: the first line opens with the boundary of
// the Content-Type, every part has headers and a CRLF before the next delimiter, and the body
// ends with the closing delimiter and nothing after it. Anything else gives none.
struct MultipartPart
{
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray data;

    QByteArray dispositionParameter(const char *key) const
    {
        const QRegularExpression pattern(QStringLiteral("%1=\"([^\"]*)\"").arg(QLatin1String(key)));
        return pattern.match(QString::fromUtf8(headers.value("content-disposition"))).captured(1).toUtf8();
    }
    QByteArray name() const { return dispositionParameter("name"); }
    QByteArray filename() const { return dispositionParameter("filename"); }
};

inline std::optional<QList<MultipartPart>> readMultipart(const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data;") || at < 0)
        return std::nullopt;
    // Everything after boundary= (9 characters) is taken, so it has to be the last parameter and
    // unquoted.
    const QByteArray boundary = contentType.mid(at + 9).trimmed();
    const QByteArray delimiter = "--" + boundary;
    const QByteArray closing = delimiter + "--\r\n";
    if (!body.startsWith(delimiter + "\r\n") || !body.endsWith(closing))
        return std::nullopt;
    QList<MultipartPart> parts;
    qsizetype pos = delimiter.size() + 2;
    // Where the closing delimiter starts. With boundary X, one 7-byte header line and the data hi,
    // pos starts at 5, headEnd is 12, next is 18 and end is 20; pos then becomes 18 + 2 + 3 = 23,
    // which equals end + 3 and stops the loop.
    const qsizetype end = body.size() - closing.size();
    while (pos < end) {
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return std::nullopt;
        MultipartPart part;
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return std::nullopt;
            // Splitting at LF leaves a CR on the lines, which trimmed removes; a repeated name
            // keeps its last value.
            part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0 || next > end - 2)
            return std::nullopt;
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        pos = next + 2 + delimiter.size();
        if (pos == end + delimiter.size())
            break; // the closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
    }
    return parts;
}

inline std::optional<QList<MultipartPart>> readMultipart(const HttpHeaders &headers, const QByteArray &body)
{
    return readMultipart(headers.value("Content-Type").value_or(QByteArray()), body);
}

} // namespace wavelorn::testing
