/*
 * Sets up a running service with two users' access tokens and wraps the recordings requests that
 * tests repeat. start() must succeed first, as the other helpers use the service and tokens it
 * leaves behind. Requests go through call(), upload() or audio(), which hand back the raw answer
 * for tests that expect a refusal; stored() and folder() build on these and throw unless the
 * expected status comes. filesOf() and partialFiles() look at the service's data folder on disk
 * instead of asking over HTTP.
 */
#include "recordings_fixture.h"

#include <QDirIterator>
#include <QUuid>

#include <stdexcept>

namespace wavelorn::testing {

namespace {

// Both runs share these options and differ only in the user, so the upload cap and token lifetime
// stay the same across the restart.
QStringList serviceArguments(const QString &user)
{
    // Tokens outlive the hour the clock moves on for expired signed addresses.
    return {QStringLiteral("--user"), user, QStringLiteral("--no-icecast"), QStringLiteral("--max-upload-mb"), QStringLiteral("3"),
            QStringLiteral("--access-token-ttl"), QStringLiteral("86400")};
}

} // namespace

// Without the braces the id can go straight into a request path, as upload() does.
QString newRecordingId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray encoded(const QJsonObject &body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QJsonObject recordingMetadata(const QString &title, const QString &startedAt)
{
    return QJsonObject{{QStringLiteral("stationName"), QStringLiteral("Wavelorn FM")},
                       {QStringLiteral("stationuuid"), QStringLiteral("de000000-0000-4000-8000-000000000001")},
                       {QStringLiteral("trackTitle"), title},
                       {QStringLiteral("codec"), QStringLiteral("MP3")},
                       {QStringLiteral("streamContentType"), QStringLiteral("audio/mpeg")},
                       {QStringLiteral("bitrate"), 128},
                       {QStringLiteral("startedAt"), startedAt},
                       {QStringLiteral("source"), QStringLiteral("stream")}};
}

// The object is taken by value, so the caller's copy stays unchanged and one base can serve
// several variants. A key already present is replaced.
QJsonObject with(QJsonObject object, const char *key, const QJsonValue &value)
{
    object.insert(QLatin1String(key), value);
    return object;
}

// Keeps the order of the array, so tests can compare sorting too. An item without an id gives an
// empty string rather than being skipped.
QStringList idsOf(const QJsonArray &items)
{
    QStringList ids;
    for (const QJsonValue &item : items)
        ids << item[QStringLiteral("id")].toString();
    return ids;
}

bool RecordingsFixture::start()
{
    m_mp3 = generatedMp3(400);
    // Anything under 20 KiB, including the empty result of a failed GStreamer run, stops the setup
    // before a service is started.
    if (m_mp3.size() < 20 * 1024) {
        qWarning("gst-launch-1.0 made no MP3");
        return false;
    }
    m_service = std::make_unique<DevService>(serviceArguments(QStringLiteral("ada")));
    if (!m_service->start())
        return false;
    // A run signs in the one user it was started with, so two users need two runs. Ada's token is
    // taken in the first and used against the second, which keeps the same data folder.
    m_ada = signIn(service()).access;
    // The first run must exit with 0 before the next starts; a crash or a forced kill gives -1 and
    // fails the setup.
    if (service().stop() != 0)
        return false;
    service().setArguments(serviceArguments(QStringLiteral("bo")));
    if (!service().start())
        return false;
    m_bo = signIn(service()).access;
    return true;
}

int RecordingsFixture::stop()
{
    // 0 when start() never got as far as creating a service, so stopping is then no failure.
    return m_service ? m_service->stop() : 0;
}

void RecordingsFixture::signInBoAgain()
{
    m_bo = signIn(service()).access;
}

// An empty token sends no Authorization header at all, which is how a test makes an anonymous
// request.
HttpResponse RecordingsFixture::call(const QByteArray &method, const QString &path, const std::optional<QByteArray> &body,
                                     const QByteArray &token)
{
    return service().send(method, path, body, token.isEmpty() ? HttpHeaders{} : bearer(token));
}

HttpResponse RecordingsFixture::upload(const QString &id, const QByteArray &body, const QByteArray &token, const QByteArray &contentType)
{
    HttpHeaders headers = token.isEmpty() ? HttpHeaders{} : bearer(token);
    headers.set("Content-Type", contentType);
    return service().send("PUT", QStringLiteral("/api/recordings/") + id, body, headers);
}

// Empty audio stands for the generated MP3, so this helper cannot upload an empty file; use
// upload() with recordingBody() for that. Passing an existing id sends the PUT to that id again.
QJsonObject RecordingsFixture::stored(const QJsonObject &fields, const QByteArray &token, const QByteArray &audio, QString id)
{
    if (id.isEmpty())
        id = newRecordingId();
    const HttpResponse r = upload(id, recordingBody(encoded(fields), audio.isEmpty() ? m_mp3 : audio), token);
    // The answer's body goes into the exception, so a failed test shows the service's own reason.
    if (r.status != 200)
        throw std::runtime_error("upload answered " + std::to_string(r.status) + ": " + r.body.toStdString());
    return jsonObject(r);
}

QString RecordingsFixture::storedId(const QJsonObject &fields, const QByteArray &token)
{
    return stored(fields, token)[QStringLiteral("id")].toString();
}

QJsonArray RecordingsFixture::list(const QByteArray &token)
{
    return jsonArray(call("GET", QStringLiteral("/api/recordings"), {}, token));
}

// The query is appended as it is, so it must bring its own question mark. Unlike call(), this
// sends the bearer header even for an empty token.
HttpResponse RecordingsFixture::audio(const QString &id, const QByteArray &token, const HttpHeaders &extra, const QString &query)
{
    HttpHeaders headers = bearer(token);
    headers.merge(extra);
    return service().get(QStringLiteral("/api/recordings/%1/audio%2").arg(id, query), headers);
}

QJsonArray RecordingsFixture::folders(const QByteArray &token)
{
    return jsonArray(call("GET", QStringLiteral("/api/recordings/folders"), {}, token));
}

// The parent goes into the JSON unchanged, so a null value is sent as null and not left out. Only
// 201 counts as created.
QString RecordingsFixture::folder(const QString &name, const QJsonValue &parent, const QByteArray &token)
{
    const HttpResponse r = call("POST", QStringLiteral("/api/recordings/folders"),
                                encoded({{QStringLiteral("name"), name}, {QStringLiteral("parentId"), parent}}), token);
    if (r.status != 201)
        throw std::runtime_error("folder answered " + r.body.toStdString());
    return jsonObject(r)[QStringLiteral("id")].toString();
}

// Names are matched by prefix at any depth, so a file counts whatever suffix follows the id.
QStringList RecordingsFixture::filesOf(const QString &id)
{
    QStringList found;
    QDirIterator it(service().dataDir() + QStringLiteral("/recordings"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(id))
            found << name;
    }
    return found;
}

int RecordingsFixture::partialFiles()
{
    int count = 0;
    QDirIterator it(service().dataDir() + QStringLiteral("/recordings"), {QStringLiteral("*.part")}, QDir::Files,
                    QDirIterator::Subdirectories);
    // hasNext() looks ahead without moving, so each match is counted before next() steps onto it.
    // A missing folder gives 0.
    for (; it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace wavelorn::testing
