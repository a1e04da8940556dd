#pragma once

#include "api/http_types.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>

namespace wavelorn {

// A multipart/form-data body (RFC 7578) that is read as it is sent: field values and part
// headers are held in memory, a file's content is read from disk piece by piece, so a large
// recording never sits in memory whole. Its length is known before the first byte goes out.
class MultipartBody
{
public:
    // A random boundary.
    MultipartBody();
    explicit MultipartBody(QByteArray boundary);

    void addField(const QString &name, const QByteArray &value);
    // The file's size is taken now. Raises AppError when it cannot be read.
    void addFile(const QString &name, const QString &filename, const QByteArray &contentType, const QString &path);

    const QByteArray &boundary() const { return m_boundary; }
    QByteArray contentType() const;
    // Bytes of the whole body, closing boundary included.
    qint64 length() const;
    // Where the first file's content starts in the body, and its size (0 and 0 without a file).
    qint64 fileOffset() const;
    qint64 fileSize() const;

    // A fresh device over the whole body, open for reading and able to seek back (so Qt can
    // send it again on a new connection). Raises AppError when a file is gone or has changed size.
    std::unique_ptr<QIODevice> open() const;
    // Sets the Content-Type, the body source (a new device per attempt) and its length.
    void applyTo(HttpRequest &request) const;

    // A random boundary of 32 hex digits after a fixed prefix.
    static QByteArray randomBoundary();

private:
    struct Piece
    {
        QByteArray bytes;
        QString path; // a file's content when set
        qint64 size = 0;
    };
    QList<Piece> pieces() const;

    QByteArray m_boundary;
    QList<Piece> m_parts;
};

} // namespace wavelorn
