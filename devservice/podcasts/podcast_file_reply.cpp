#include "podcasts/podcast_file_reply.h"

#include "http/api_error.h"

#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelorn::devservice {

namespace {

struct PodcastByteSpan
{
    std::int64_t first = 0;
    std::int64_t last = 0; // inclusive; first > last: nothing of the file is there
};

std::optional<std::int64_t> spanNumber(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// nullopt: the whole file.
std::optional<PodcastByteSpan> askedSpan(const httplib::Request &req, std::int64_t size)
{
    const std::string header = req.get_header_value("Range");
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos)
        return std::nullopt;
    const std::string_view asked = std::string_view(header).substr(6);
    const std::size_t dash = asked.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto first = spanNumber(asked.substr(0, dash));
    const auto last = spanNumber(asked.substr(dash + 1));
    if (!first) {
        if (!last)
            return std::nullopt;
        if (*last == 0 || size == 0)
            return PodcastByteSpan{1, 0};
        return PodcastByteSpan{std::max<std::int64_t>(0, size - *last), size - 1};
    }
    if (last && *last < *first)
        return std::nullopt;
    if (*first >= size)
        return PodcastByteSpan{1, 0};
    return PodcastByteSpan{*first, last ? std::min(*last, size - 1) : size - 1};
}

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
    auto file = std::make_shared<OpenPodcastFile>(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        throw ApiError(500, "the file cannot be read");
    const std::int64_t size = info.st_size;
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("X-Content-Type-Options", "nosniff");
    PodcastByteSpan span{0, size - 1};
    res.status = 200;
    if (const auto asked = askedSpan(req, size)) {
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
        const ssize_t got = ::pread(file->fd, file->buffer.data(), piece, off_t(start) + off_t(offset));
        return got > 0 && sink.write(file->buffer.data(), std::size_t(got));
    });
}

} // namespace wavelorn::devservice
