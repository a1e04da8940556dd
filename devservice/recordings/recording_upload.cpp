/*
 * Takes in one recording as a streamed multipart body and stores it under the id from the path.
 * What can be judged without the body comes first: caller, id, content type, an id held by someone
 * else, a free upload slot. The chunks then go through UploadParts, and only a complete upload
 * becomes a Recording and reaches RecordingsStore::put().
 */
#include "recordings/recording_upload.h"

#include "account/bearer_auth.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "recordings/multipart_reader.h"
#include "recordings/recording_fields.h"
#include "recordings/recordings_store.h"
#include "recordings/upload_parts.h"
#include "recordings/upload_slots.h"

namespace wavelorn::devservice {

namespace {

std::string uploadedRecordingId(const std::string &text)
{
    const auto id = recordingId(text);
    if (!id)
        throw ApiError(400, "a recording id is a UUID");
    return *id;
}

void receiveUpload(const httplib::Request &req, httplib::Response &res, const PathParams &params, UploadBody &body,
                   RecordingsStore &store, const RecordingFiles &files, TokenService &tokens, UploadSlots &uploads)
{
    const Principal user = requireUser(req, tokens);
    const std::string id = uploadedRecordingId(params.at(0));
    const auto boundary = multipartBoundary(body.contentType);
    if (!boundary)
        throw ApiError(400, "send multipart/form-data with a \"metadata\" part and an \"audio\" file part");
    // Spares the caller a long transfer that would be refused. The id can still be taken while the
    // body arrives, so put() checks again under its lock.
    if (store.takenByAnother(user.subject, id))
        throw ApiError(409, "this recording id is taken: make a new one");
    // Held in this variable until the function returns or throws, so the slot covers storing as
    // well.
    const std::unique_ptr<UploadSlots::Slot> slot = uploads.take(user.subject);
    if (!slot)
        throw ApiError(429, "you have " + std::to_string(uploads.perOwner())
                                + " uploads running already: wait for one to end")
            .withHeader("Retry-After", "5");

    UploadParts parts(files, store, user.subject, id, *boundary);
    const bool read = body.read([&parts](const char *data, std::size_t size) { return parts.feed(data, size); });
    // The exact reasons are tested before the plain read failure, so a caller hears of the size or
    // the refused part rather than of a broken-off body.
    if (body.overCap)
        throw ApiError(413, "the upload is larger than this service takes");
    if (parts.refusal())
        throw *parts.refusal();
    if (!read)
        throw ApiError(400, "the body broke off before its end");
    if (!parts.complete()) {
        if (!parts.metadata())
            throw ApiError(400, "the body has no \"metadata\" part");
        throw ApiError(400, "the body has no whole \"audio\" part, or no closing boundary");
    }

    // The metadata is the caller's word, so id, owner, size and content type are set here from the
    // path, the token and the received audio.
    Recording recording = *parts.metadata();
    recording.id = id;
    recording.owner = user.subject;
    recording.fileSize = parts.audio().size();
    recording.contentType = parts.audioType().contentType;
    // A name in the metadata wins; the file part's name only fills the gap.
    if (recording.originalFilename.empty())
        recording.originalFilename = singleLineText(parts.audioFilename());
    switch (store.put(recording, parts.audio())) {
    case RecordingsStore::PutResult::Stored: break;
    case RecordingsStore::PutResult::IdTaken: throw ApiError(409, "this recording id is taken: make a new one");
    case RecordingsStore::PutResult::NoSuchFolder: throw ApiError(400, "'folderId' names no folder of yours");
    case RecordingsStore::PutResult::FileFailed: throw ApiError(500, "the audio cannot be stored");
    }
    sendJson(res, 200, recordingJson(recording));
}

} // namespace

// The handler keeps references, so all four objects must outlive it.
UploadHandler recordingUploadHandler(RecordingsStore &store, const RecordingFiles &files, TokenService &tokens,
                                     UploadSlots &uploads)
{
    return [&store, &files, &tokens, &uploads](const httplib::Request &req, httplib::Response &res, const PathParams &params,
                                             UploadBody &body) {
        receiveUpload(req, res, params, body, store, files, tokens, uploads);
    };
}

} // namespace wavelorn::devservice
