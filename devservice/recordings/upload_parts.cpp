/*
 * Takes the raw body of a multipart upload in pieces and turns it into a checked Recording and a
 * partial audio file. feed() hands bytes to the MultipartReader, which calls back into
 * partBegins(), partData() and partEnds(); m_part tells them which part the bytes belong to.
 * Metadata is gathered whole and parsed at its end, while audio is written as it comes, after its
 * first bytes have been recognised. Failures go through m_refusal, which makes later feed() calls
 * return false at once.
 */
#include "recordings/upload_parts.h"

#include "recordings/recording_fields.h"
#include "recordings/recordings_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace wavelorn::devservice {

// The handlers capture this, so the object must stay at its address while it reads.
UploadParts::UploadParts(const RecordingFiles &files, RecordingsStore &store, std::string owner, std::string id,
                         const std::string &boundary)
    : m_files(files), m_store(store), m_owner(std::move(owner)), m_id(std::move(id)),
      m_reader(boundary, MultipartReader::Handlers{
                             [this](const MultipartPart &part) { return partBegins(part); },
                             [this](const char *data, std::size_t size) { return partData(data, size); },
                             [this] { return partEnds(); },
                         })
{
}

bool UploadParts::feed(const char *data, std::size_t size)
{
    if (m_refusal)
        return false;
    // The reader also fails when a handler refused; that reason is already in m_refusal and must
    // not be reported as a malformed body.
    if (!m_reader.feed(data, size) && !m_refusal)
        return refuse(400, "the multipart body is malformed: " + m_reader.error());
    return !m_refusal;
}

bool UploadParts::complete() const
{
    // m_metadata alone proves nothing: takeMetadata() sets it before it checks the folder, so the
    // refusal has to be tested too.
    return !m_refusal && m_reader.finished() && m_metadata && m_audioEnded;
}

bool UploadParts::partBegins(const MultipartPart &part)
{
    if (part.name == "metadata") {
        if (m_metadataSeen)
            return refuse(400, "the body holds more than one \"metadata\" part");
        m_metadataSeen = true;
        m_part = Part::Metadata;
    } else if (part.name == "audio") {
        if (m_audioSeen)
            return refuse(400, "the body holds more than one \"audio\" part");
        m_audioSeen = true;
        m_part = Part::Audio;
        m_audioFilename = part.filename;
        try {
            m_audio = m_files.createPartial(m_owner, m_id);
        } catch (const std::exception &) {
            return refuse(500, "the audio cannot be stored");
        }
    } else {
        m_part = Part::Other;
    }
    return true;
}

bool UploadParts::partData(const char *data, std::size_t size)
{
    switch (m_part) {
    case Part::Metadata:
        // Tested before appending, so the text never outgrows the limit: 65,000 bytes held and 600
        // arriving make 65,600, over 65,536, and are refused.
        if (m_metadataText.size() + size > kMaxMetadataBytes)
            return refuse(400, "the \"metadata\" part is larger than " + std::to_string(kMaxMetadataBytes / 1024) + " KiB");
        m_metadataText.append(data, size);
        return true;
    case Part::Audio:
        if (!m_type.audio) {
            // Takes just what the head still lacks. If it lacks 10 bytes and 50 arrive, 10
            // complete it, sniffAudio() writes the head, and the other 40 are written after it,
            // which keeps the file in order.
            const std::size_t taken = std::min(size, kAudioSniffBytes - m_head.size());
            m_head.append(data, taken);
            data += taken;
            size -= taken;
            if (m_head.size() < kAudioSniffBytes)
                return true;
            if (!sniffAudio())
                return false;
        }
        if (size > 0 && !m_audio->write(data, size))
            return refuse(500, "the audio cannot be stored");
        return true;
    case Part::None:
    case Part::Other:
        return true;
    }
    return true;
}

bool UploadParts::partEnds()
{
    const Part ended = m_part;
    m_part = Part::None;
    if (ended == Part::Metadata)
        return takeMetadata();
    if (ended == Part::Audio) {
        // Audio shorter than kAudioSniffBytes never filled the head, so it is examined and written
        // here; an empty part is refused on the same path.
        if (!m_type.audio && !sniffAudio())
            return false;
        m_audioEnded = true;
    }
    return true;
}

bool UploadParts::takeMetadata()
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(m_metadataText), &error);
    if (error.error != QJsonParseError::NoError)
        return refuse(400, "the \"metadata\" part is not valid JSON: " + error.errorString().toStdString());
    if (!doc.isObject())
        return refuse(400, "the \"metadata\" part must be a JSON object");
    try {
        m_metadata = recordingFromMetadata(doc.object());
    } catch (const ApiError &refused) {
        m_refusal = refused;
        return false;
    }
    // Checked again when the recording is stored; here so a long upload fails at once.
    if (!m_store.folderExists(m_owner, m_metadata->folderId))
        return refuse(400, "'folderId' names no folder of yours");
    return true;
}

bool UploadParts::sniffAudio()
{
    if (m_head.empty())
        return refuse(400, "the \"audio\" part is empty");
    m_type = findAudioType(m_head.data(), m_head.size());
    if (!m_type.audio)
        return refuse(415, "the \"audio\" part is not audio"
                               + (m_type.found.empty() ? std::string() : " (it looks like " + m_type.found + ")"));
    if (!m_audio->write(m_head.data(), m_head.size()))
        return refuse(500, "the audio cannot be stored");
    m_head.clear();
    m_head.shrink_to_fit();
    return true;
}

bool UploadParts::refuse(int status, std::string message)
{
    // The first reason stands, and the false returned lets callers refuse and stop in one
    // statement.
    if (!m_refusal)
        m_refusal.emplace(status, message);
    return false;
}

} // namespace wavelorn::devservice
