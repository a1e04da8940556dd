#pragma once

#include "devservice_harness.h"
#include "recording_uploads.h"

#include <memory>

namespace wavelorn::testing {

QString newRecordingId();
QByteArray encoded(const QJsonObject &body);
// Metadata as the app uploads it, with a title and start time.
QJsonObject recordingMetadata(const QString &title, const QString &startedAt = QStringLiteral("2024-05-01T20:15:00.000Z"));
QJsonObject with(QJsonObject object, const char *key, const QJsonValue &value);
QStringList idsOf(const QJsonArray &items);

// A service with two signed-in listeners (ada, then bo, on the same data), an MP3 to upload,
// and the calls the recordings tests make. Helpers that must succeed throw when they do not.
class RecordingsFixture
{
public:
    // Starts the service with a cap of 3 MiB on uploads; false when it does not come up.
    bool start();
    int stop();

    DevService &service() { return *m_service; }
    const QByteArray &ada() const { return m_ada; }
    const QByteArray &bo() const { return m_bo; }
    // Signs the running service's listener (bo) in again.
    void signInBoAgain();
    // Longer than what the service looks at to find a file's type.
    const QByteArray &mp3() const { return m_mp3; }

    HttpResponse call(const QByteArray &method, const QString &path, const std::optional<QByteArray> &body, const QByteArray &token);
    HttpResponse upload(const QString &id, const QByteArray &body, const QByteArray &token,
                        const QByteArray &contentType = multipartType());
    // Uploads a recording that must be stored; its JSON.
    QJsonObject stored(const QJsonObject &fields, const QByteArray &token, const QByteArray &audio = {}, QString id = {});
    QString storedId(const QJsonObject &fields, const QByteArray &token);
    QJsonArray list(const QByteArray &token);
    HttpResponse audio(const QString &id, const QByteArray &token, const HttpHeaders &extra = {}, const QString &query = {});
    QJsonArray folders(const QByteArray &token);
    QString folder(const QString &name, const QJsonValue &parent, const QByteArray &token);

    // Files under the recordings folder whose names start with the id (its audio, partial ones).
    QStringList filesOf(const QString &id);
    int partialFiles();

private:
    std::unique_ptr<DevService> m_service;
    QByteArray m_ada;
    QByteArray m_bo;
    QByteArray m_mp3;
};

} // namespace wavelorn::testing
