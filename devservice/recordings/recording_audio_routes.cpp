/*
 * Streams a stored recording's audio over HTTP and hands out addresses that work without a
 * sign-in. The audio route checks the id, accepts either a signed query or a signed-in user, looks
 * up the row, and passes the owner and id found there on to open the file. The answer is then read
 * from disk piece by piece, after the handler has returned. The signed-url route makes the query
 * that the audio route later checks with the same signer. The handlers hold references to the
 * stores and services, which must outlive the router.
 */
#include "recordings/recording_audio_routes.h"

#include "account/bearer_auth.h"
#include "http/api_error.h"
#include "http/byte_range.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "recordings/audio_type.h"
#include "recordings/audio_url_signer.h"
#include "recordings/download_name.h"
#include "recordings/recording_files.h"
#include "recordings/recordings_store.h"

#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelorn::devservice {

namespace {

// What the audio is served as: the stream's own type when it names audio (never the client's
// text otherwise: the file is served from this origin), else the type found in its bytes.
std::string servedType(const Recording &recording)
{
    // The value goes into a response header, so a line break in it would end that header early.
    // The prefix test is case-sensitive: "audio/mpeg" passes, while "Audio/mpeg" falls through to
    // the detected type.
    if (recording.streamContentType.rfind("audio/", 0) == 0 && recording.streamContentType.size() <= 100
        && recording.streamContentType.find_first_of("\r\n") == std::string::npos)
        return recording.streamContentType;
    return recording.contentType.empty() ? std::string("application/octet-stream") : recording.contentType;
}

// Owns the descriptor and the read buffer of one response. It is held by shared_ptr because the
// content provider may be copied and runs after sendAudio() has returned; the last copy to go
// closes the file.
struct OpenAudio
{
    explicit OpenAudio(int descriptor) : fd(descriptor) {}
    ~OpenAudio() { ::close(fd); }
    // A copy would close the same descriptor a second time.
    OpenAudio(const OpenAudio &) = delete;
    OpenAudio &operator=(const OpenAudio &) = delete;

    int fd;
    std::array<char, 64 * 1024> buffer{};
};

void sendAudio(const httplib::Request &req, httplib::Response &res, const Recording &recording, const std::string &path)
{
    // Opened before any header is set, so a missing file can still become a 404. Once open, the
    // file stays readable to its end even if the recording is replaced or deleted meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ApiError(404, "the audio of this recording is gone");
    auto file = std::make_shared<OpenAudio>(fd);
    struct stat info{};
    // Asks the open descriptor, not the path, so the size belongs to the very file being sent.
    if (::fstat(fd, &info) != 0)
        throw ApiError(500, "the audio cannot be read");
    const std::int64_t size = info.st_size;
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "private");
    if (req.get_param_value("download") == "1")
        res.set_header("Content-Disposition", attachmentDisposition(recording, audioExtension(recording.contentType)));
    // Both ends are inclusive: 1000 bytes give 0 to 999, and an empty file gives 0 to -1, hence a
    // length of 0 below.
    ByteRange range{0, size - 1};
    res.status = 200;
    if (const auto asked = requestedByteRange(req, size)) {
        // A first byte after the last one marks a range that the file cannot satisfy.
        if (asked->first > asked->last)
            throw ApiError(416, "the range is beyond the audio's " + std::to_string(size) + " bytes")
                .withHeader("Content-Range", "bytes */" + std::to_string(size));
        range = *asked;
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + '-' + std::to_string(range.last) + '/'
                                            + std::to_string(size));
    }
    const std::int64_t start = range.first;
    const std::size_t length = std::size_t(range.last - range.first + 1);
    // Only an empty file without a range gets here, since an asked range of no bytes was refused
    // above.
    if (length == 0) {
        res.set_content(std::string(), servedType(recording));
        return;
    }
    // The offset counts from the start of the answer, not of the file: for bytes 200-299 of the
    // file, offset 0 reads at 200. A read error or an early end of file returns false, which ends
    // the transfer.
    const auto provide = [file, start](std::size_t offset, std::size_t want, httplib::DataSink &sink) {
        const std::size_t piece = std::min(want, file->buffer.size());
        const ssize_t got = ::pread(file->fd, file->buffer.data(), piece, off_t(start) + off_t(offset));
        return got > 0 && sink.write(file->buffer.data(), std::size_t(got));
    };
    res.set_content_provider(length, servedType(recording), provide);
}

} // namespace

void addRecordingAudioRoutes(Router &router, RecordingsStore &store, const RecordingFiles &files, TokenService &tokens,
                             const AudioUrlSigner &signer, const std::string &serviceUrl)
{
    const auto serveAudio = [&store, &files, &tokens, &signer](const auto &req, auto &res, const PathParams &p) {
        // The library would cut every answer to the Range itself, an error's too, and trusts
        // offsets past the end: this route serves ranges on its own.
        const_cast<httplib::Request &>(req).ranges.clear();
        const auto id = recordingId(p[0]);
        if (!id)
            throw ApiError(400, "a recording id is a UUID");
        std::optional<Recording> recording;
        // Either parameter alone selects the signed path, so an incomplete signed address is
        // refused and does not fall back to the bearer token.
        if (req.has_param("sig") || req.has_param("expires")) {
            switch (signer.check(*id, req.get_param_value("expires"), req.get_param_value("sig"))) {
            case AudioUrlSigner::Check::Expired: throw ApiError(403, "this signed address has expired");
            case AudioUrlSigner::Check::Invalid: throw ApiError(403, "this signed address is not valid");
            case AudioUrlSigner::Check::Valid: break;
            }
            recording = store.findAny(*id);
        } else {
            // Looking up by subject makes another listener's recording answer 404, just like one
            // that does not exist.
            recording = store.find(requireUser(req, tokens).subject, *id);
        }
        if (!recording)
            throw ApiError(404, "you have no recording with this id");
        // The owner comes from the row, because a signed request does not say who is calling.
        sendAudio(req, res, *recording, files.pathOf(recording->owner, recording->id));
    };
    router.add("GET", "/api/recordings/{id}/audio", serveAudio);

    router.add("GET", "/api/recordings/{id}/signed-url", [&store, &tokens, &signer, serviceUrl](const auto &req, auto &res,
                                                                                               const PathParams &p) {
        const Principal user = requireUser(req, tokens);
        const auto id = recordingId(p[0]);
        if (!id)
            throw ApiError(400, "a recording id is a UUID");
        // Ownership is settled before signing, as the address made below opens the audio for
        // whoever holds it.
        const std::optional<Recording> recording = store.find(user.subject, *id);
        if (!recording)
            throw ApiError(404, "you have no recording with this id");
        const std::string url = serviceUrl + "/api/recordings/" + *id + "/audio?" + signer.signedQuery(*id);
        sendJson(res, 200, QJsonObject{{QStringLiteral("url"), qs(url)},
                                       {QStringLiteral("contentType"), qs(servedType(*recording))},
                                       {QStringLiteral("stream"), false}});
    });
}

} // namespace wavelorn::devservice
