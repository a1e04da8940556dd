/*
 * Answers a request for a file on disk with the whole file or one byte span, reading it in pieces
 * while the response goes out. The descriptor and its buffer live in one object shared with the
 * content provider, so they outlast the function call and are released with the last copy of the
 * provider. Errors are thrown as ApiError before any content is set.
 */
#include "podcasts/podcast_file_reply.h"

#include "http/api_error.h"
#include "http/byte_range.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelorn::devservice {

namespace {

struct OpenPodcastFile
{
    explicit OpenPodcastFile(int descriptor) : fd(descriptor) {}
    ~OpenPodcastFile() { ::close(fd); }
    OpenPodcastFile(const OpenPodcastFile &) = delete;
    OpenPodcastFile &operator=(const OpenPodcastFile &) = delete;

    int fd;
    std::array<char, 64 * 1024> buffer{};
};

} // namespace

void sendPodcastFile(const httplib::Request &req, httplib::Response &res, const std::string &path,
                     const std::string &contentType)
{
    // The library would cut every answer to the Range itself, an error's too: ranges are ours.
    const_cast<httplib::Request &>(req).ranges.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ApiError(404, "no such file");
    // From here on the shared object closes the descriptor, also when one of the throws below
    // leaves the function.
    auto file = std::make_shared<OpenPodcastFile>(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        throw ApiError(500, "the file cannot be read");
    const std::int64_t size = info.st_size;
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("X-Content-Type-Options", "nosniff");
    // Both ends are inclusive: 1000 bytes span 0 to 999. An empty file spans 0 to -1, which gives
    // a length of 0 further down.
    ByteRange span{0, size - 1};
    res.status = 200;
    if (const auto asked = requestedByteRange(req, size)) {
        if (asked->first > asked->last)
            throw ApiError(416, "the range lies beyond the file's " + std::to_string(size) + " bytes")
                .withHeader("Content-Range", "bytes */" + std::to_string(size));
        span = *asked;
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(span.first) + '-' + std::to_string(span.last) + '/'
                                            + std::to_string(size));
    }
    const std::int64_t start = span.first;
    const std::size_t length = std::size_t(span.last - span.first + 1);
    if (length == 0) {
        res.set_content(std::string(), contentType);
        return;
    }
    res.set_content_provider(length, contentType, [file, start](std::size_t offset, std::size_t want, httplib::DataSink &sink) {
        const std::size_t piece = std::min(want, file->buffer.size());
        // pread takes an absolute position, so a span starting at 500 reads its offset 0 from byte
        // 500. A short read is fine, as the next call brings the advanced offset; an error or an
        // early end of file returns false and breaks off the transfer.
        const ssize_t got = ::pread(file->fd, file->buffer.data(), piece, off_t(start) + off_t(offset));
        return got > 0 && sink.write(file->buffer.data(), std::size_t(got));
    });
}

} // namespace wavelorn::devservice
