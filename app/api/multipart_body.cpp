/*
 * Builds a form body out of pieces held in memory and pieces left on disk, and serves them as one
 * seekable device. addField and addFile append pieces with their sizes; length() and open() both
 * walk the list from pieces(), so the announced length and the bytes sent come from the same
 * numbers. File content is opened only in open(), possibly long after addFile took its size, which
 * is why the size is compared again there.
 */
#include "api/multipart_body.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstring>

namespace wavelorn {

namespace {

// Quoted as browsers do (HTML's form encoding): a quote or line break cannot end the value.
QByteArray quotedFormName(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    // The name a"b becomes "a%22b" with its outer quotes. A percent sign already in the text is
    // left as it is.
    utf8.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + utf8 + '"';
}

// Pieces of memory and of files read back to back; seeks anywhere within them.
class MultipartBodyDevice final : public QIODevice
{
public:
    struct Source
    {
        QByteArray bytes;
        std::unique_ptr<QFile> file;
        qint64 start = 0;
        qint64 size = 0;
    };

    // Sources must be ordered by start and leave no gaps, because readData passes over them once
    // from front to back.
    explicit MultipartBodyDevice(std::vector<Source> sources) : m_sources(std::move(sources))
    {
        for (const Source &source : m_sources)
            m_total = std::max(m_total, source.start + source.size);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_total; }
    bool seek(qint64 pos) override
    {
        // Seeking to m_total is allowed and puts the device at its end. The base class moves
        // first, so m_pos changes only when QIODevice has accepted the position.
        if (pos < 0 || pos > m_total || !QIODevice::seek(pos))
            return false;
        m_pos = pos;
        return true;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        // One call can span several sources. With a 100-byte header, a 50-byte file and a read of
        // 30 from position 90, the header gives its last 10 bytes and the file its first 20. A
        // source of size 0, such as an empty file, never contains m_pos and is passed over.
        for (const Source &source : m_sources) {
            if (done >= maxSize || m_pos >= m_total)
                break;
            if (m_pos < source.start || m_pos >= source.start + source.size)
                continue;
            const qint64 offset = m_pos - source.start;
            const qint64 wanted = std::min(maxSize - done, source.size - offset);
            qint64 got = 0;
            if (source.file) {
                // The file keeps its own position, which no longer matches after a seek on this
                // device; sequential reads skip the extra seek.
                if (source.file->pos() != offset && !source.file->seek(offset))
                    return fail(source.file->errorString());
                got = source.file->read(data + done, wanted);
                // A file that shrank since its size was taken would send a wrong Content-Length.
                if (got <= 0)
                    return fail(got < 0 ? source.file->errorString() : QStringLiteral("The file ended early"));
            } else {
                std::memcpy(data + done, source.bytes.constData() + offset, size_t(wanted));
                got = wanted;
            }
            done += got;
            m_pos += got;
            // A short read from a file ends the call with what has been gathered; the next call
            // resumes at m_pos within the same file.
            if (got < wanted)
                break;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 fail(const QString &error)
    {
        setErrorString(error);
        return -1;
    }

    std::vector<Source> m_sources;
    qint64 m_total = 0;
    qint64 m_pos = 0;
};

} // namespace

MultipartBody::MultipartBody() : MultipartBody(randomBoundary()) {}

MultipartBody::MultipartBody(QByteArray boundary) : m_boundary(std::move(boundary)) {}

QByteArray MultipartBody::randomBoundary()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // 16 random bytes give 32 hex digits, 41 characters with the prefix, which is below the limit
    // of 70 for a multipart boundary. None of them needs quoting in contentType().
    return "wavelorn-" + QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
}

void MultipartBody::addField(const QString &name, const QByteArray &value)
{
    Piece piece;
    // The value goes in as raw bytes, so binary content is kept; only the name is escaped. The
    // final line break belongs to the delimiter that follows, not to the value.
    piece.bytes = "--" + m_boundary + "\r\nContent-Disposition: form-data; name=" + quotedFormName(name) + "\r\n\r\n"
                  + value + "\r\n";
    piece.size = piece.bytes.size();
    m_parts.append(piece);
}

void MultipartBody::addFile(const QString &name, const QString &filename, const QByteArray &contentType,
                            const QString &path)
{
    const QFileInfo info(path);
    // The check comes before any piece is appended, so a failed call leaves the body as it was.
    if (!info.isFile() || !info.isReadable())
        throw AppError(QStringLiteral("Cannot read %1").arg(info.fileName()));
    Piece head;
    // contentType is written without escaping and must already be a valid header value.
    head.bytes = "--" + m_boundary + "\r\nContent-Disposition: form-data; name=" + quotedFormName(name)
                 + "; filename=" + quotedFormName(filename) + "\r\nContent-Type: " + contentType + "\r\n\r\n";
    head.size = head.bytes.size();
    Piece content;
    content.path = path;
    content.size = info.size();
    Piece end;
    end.bytes = "\r\n";
    end.size = 2;
    // The order matters: the content has to sit between its part header and the line break that
    // introduces the next boundary.
    m_parts << head << content << end;
}

QList<MultipartBody::Piece> MultipartBody::pieces() const
{
    Piece closing;
    closing.bytes = "--" + m_boundary + "--\r\n";
    closing.size = closing.bytes.size();
    // The closing boundary goes onto a copy, so more parts can be added after length() or open()
    // has been called.
    return QList<Piece>(m_parts) << closing;
}

QByteArray MultipartBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

qint64 MultipartBody::length() const
{
    qint64 total = 0;
    for (const Piece &piece : pieces())
        total += piece.size;
    return total;
}

qint64 MultipartBody::fileOffset() const
{
    qint64 offset = 0;
    for (const Piece &piece : m_parts) {
        // A file's content always follows its part header, so its offset is above 0 and a result
        // of 0 can only mean that there is no file.
        if (!piece.path.isEmpty())
            return offset;
        offset += piece.size;
    }
    return 0;
}

qint64 MultipartBody::fileSize() const
{
    for (const Piece &piece : m_parts)
        if (!piece.path.isEmpty())
            return piece.size;
    return 0;
}

std::unique_ptr<QIODevice> MultipartBody::open() const
{
    std::vector<MultipartBodyDevice::Source> sources;
    qint64 start = 0;
    for (const Piece &piece : pieces()) {
        MultipartBodyDevice::Source source;
        source.start = start;
        source.size = piece.size;
        if (piece.path.isEmpty()) {
            source.bytes = piece.bytes;
        } else {
            source.file = std::make_unique<QFile>(piece.path);
            const QString name = QFileInfo(piece.path).fileName();
            if (!source.file->open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("Cannot read %1: %2").arg(name, source.file->errorString()));
            // The Content-Length was worked out from piece.size; a file that has grown or shrunk
            // would no longer fit it.
            if (source.file->size() != piece.size)
                throw AppError(QStringLiteral("%1 changed while it was being sent").arg(name));
        }
        start += piece.size;
        sources.push_back(std::move(source));
    }
    auto device = std::make_unique<MultipartBodyDevice>(std::move(sources));
    // Unbuffered passes reads straight to readData instead of letting QIODevice read ahead into a
    // buffer of its own.
    device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return device;
}

void MultipartBody::applyTo(HttpRequest &request) const
{
    request.headers.set("Content-Type", contentType());
    request.bodyLength = length();
    // The lambda owns a copy of the body, so the request can outlive this object, and parts added
    // later change neither the source nor the length set above.
    request.bodySource = [body = *this]() { return body.open(); };
}

} // namespace wavelorn
