/*
 * Runs the development service as a child process and gives tests a blocking HTTP client for it,
 * along with helpers for JSON, forms and an OAuth sign-in. start() launches the binary and polls a
 * file for the port; only then do url() and the request methods lead anywhere. get(), send() and
 * postForm() all go through request(), which waits for the response. signIn() builds on these to
 * walk through an authorization code exchange with PKCE.
 */
#include "devservice_harness.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>

namespace wavelorn::testing {

namespace {

// A file that can't be opened reads as empty, which start() takes as "not written yet" while it
// polls.
QByteArray readTrimmed(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

} // namespace

DevService::DevService(QStringList arguments) : m_arguments(std::move(arguments))
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that ends without its destructors (an exception QTest rethrows, a crash) still stops
    // the service, and with it Icecast.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Collects output as it arrives, for log(). The process is also the context object, so the
    // connection ends with it.
    QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] {
        const QByteArray bytes = m_process.readAll();
        m_log += bytes;
        if (qEnvironmentVariableIsSet("WAVELORN_DEVSERVICE_ECHO"))
            fputs(bytes.constData(), stderr);
    });
    m_client = std::make_unique<QtHttpClient>(m_scheduler);
}

DevService::~DevService()
{
    // The client goes first, so that it is gone before the service it talks to is stopped.
    m_client.reset();
    if (m_process.state() != QProcess::NotRunning)
        stop();
}

QString DevService::binary()
{
    // WAVELORN_DEVSERVICE_BIN runs another build of the service (a sanitizer build, say).
    return qEnvironmentVariable("WAVELORN_DEVSERVICE_BIN", QStringLiteral(WAVELORN_DEVSERVICE_BIN));
}

bool DevService::start()
{
    const QString portFile = m_dir.path() + QStringLiteral("/port");
    const QString tokenFile = m_dir.path() + QStringLiteral("/admin-token");
    // A restart must not read the port of the run before.
    QFile::remove(portFile);
    // Port 0 asks the system for a free port, so several services can run side by side; the port
    // file tells which one it was.
    QStringList args{QStringLiteral("--port"),       QStringLiteral("0"),      QStringLiteral("--port-file"), portFile,
                     QStringLiteral("--data-dir"),   dataDir(),                QStringLiteral("--admin-token-file"),
                     tokenFile};
    args += m_arguments;
    m_process.start(binary(), args);
    if (!m_process.waitForStarted(10000))
        return false;
    // Generating the catalogue on first start takes a moment, more under sanitizers.
    QDeadlineTimer deadline(90000);
    // Ends early when the process exits, so a service that fails at startup doesn't use up the
    // whole 90 seconds.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        const QByteArray port = readTrimmed(portFile);
        if (!port.isEmpty()) {
            m_port = port.toInt();
            // Read once, as soon as the port appears. The service therefore has to write its token
            // file before the port file, or the token stays empty.
            m_adminToken = readTrimmed(tokenFile);
            // toInt() gives 0 for text that is no number, which counts as a failed start.
            return m_port > 0;
        }
        // Serves as the pause between polls and also lets QProcess take in output and notice an
        // exit, as no event loop runs here.
        m_process.waitForReadyRead(50);
    }
    qWarning().noquote() << "the service did not come up:\n" << log();
    return false;
}

// Returns the exit code of a normal exit, or -1 if the service crashed or had to be killed after
// 30 seconds. On a process that has already ended it reports how that run ended.
int DevService::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    m_log += m_process.readAll();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

// Ends the process without giving it a chance to shut down in order, unlike stop().
void DevService::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

qint64 DevService::pid() const
{
    return m_process.processId();
}

QString DevService::log() const
{
    return QString::fromUtf8(m_log);
}

QUrl DevService::url(const QString &pathAndQuery) const
{
    // The path goes in last because it may hold percent escapes: inserted first, the %2 of a %2F
    // would be taken for a place marker by the next arg().
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery), QUrl::StrictMode);
}

HttpResponse DevService::request(HttpRequest request)
{
    // Fills in a limit only where the caller set none, so that a hanging request can't block the
    // test for ever.
    if (!request.timeLimit)
        request.timeLimit = std::chrono::milliseconds(60000);
    return blockOn(m_client->send(std::move(request)));
}

HttpResponse DevService::get(const QString &pathAndQuery, const HttpHeaders &headers)
{
    HttpRequest r;
    r.url = url(pathAndQuery);
    r.headers = headers;
    return request(std::move(r));
}

HttpResponse DevService::send(const QByteArray &method, const QString &pathAndQuery, const std::optional<QByteArray> &body,
                              const HttpHeaders &headers)
{
    HttpRequest r;
    r.method = method;
    r.url = url(pathAndQuery);
    r.headers = headers;
    r.body = body;
    // A body that is present but empty still gets the JSON type; a type set by the caller is kept.
    if (body && !r.headers.contains("Content-Type"))
        r.headers.set("Content-Type", "application/json");
    return request(std::move(r));
}

QJsonDocument json(const HttpResponse &response)
{
    // A body that isn't valid JSON gives a null document, so jsonObject() and jsonArray() return
    // empty values instead of failing.
    return QJsonDocument::fromJson(response.body);
}

QJsonObject jsonObject(const HttpResponse &response)
{
    return json(response).object();
}

QJsonArray jsonArray(const HttpResponse &response)
{
    return json(response).array();
}

Pkce Pkce::make()
{
    QByteArray random(32, Qt::Uninitialized);
    // Fills 8 words of 4 bytes, the whole 32-byte array. In unpadded Base64 that makes a verifier
    // of 43 characters, the shortest PKCE permits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), 8);
    Pkce pkce;
    pkce.verifier = random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The hash covers the encoded verifier text, not the random bytes behind it, because the text
    // is what the server receives and hashes.
    pkce.challenge = QCryptographicHash::hash(pkce.verifier, QCryptographicHash::Sha256)
                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return pkce;
}

QUrlQuery redirectQuery(const HttpResponse &response)
{
    // Without a Location header this is an empty URL, and the query has no items.
    const QUrl location(QString::fromUtf8(response.headers.value("Location").value_or(QByteArray())));
    return QUrlQuery(location);
}

QString loopbackRedirect()
{
    return QStringLiteral("http://127.0.0.1:53682/callback");
}

QString authorizeQuery(const Pkce &pkce, const QString &state, const QString &redirect)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(kClientId));
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    q.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid profile email offline_access"));
    q.addQueryItem(QStringLiteral("state"), state);
    q.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(pkce.challenge));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    return q.query(QUrl::FullyEncoded);
}

HttpResponse postForm(DevService &service, const QString &path, const QList<std::pair<QString, QString>> &fields)
{
    QUrlQuery form;
    // Values are encoded before they go in because QUrlQuery leaves a plus sign as it is, and form
    // decoding reads that as a space: a+b has to travel as a%2Bb.
    for (const auto &[key, value] : fields)
        form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    HttpRequest r;
    r.method = "POST";
    r.url = service.url(path);
    // The caller needs the redirect itself: signIn() checks for status 302 and takes the code from
    // its Location.
    r.followRedirects = false;
    r.headers.set("Content-Type", "application/x-www-form-urlencoded");
    r.body = form.query(QUrl::FullyEncoded).toUtf8();
    return service.request(std::move(r));
}

HttpHeaders bearer(const QByteArray &token)
{
    return HttpHeaders{{"Authorization", "Bearer " + token}};
}

Tokens signIn(DevService &service)
{
    const Pkce pkce = Pkce::make();
    QList<std::pair<QString, QString>> fields;
    // Posts the authorization parameters straight back with an approval, without loading a page
    // first. They are decoded here because postForm() encodes them again; a %20 left in the scope
    // would become %2520.
    for (const auto &[key, value] : QUrlQuery(authorizeQuery(pkce, QStringLiteral("s1"))).queryItems(QUrl::FullyDecoded))
        fields.append({key, value});
    fields.append({QStringLiteral("action"), QStringLiteral("approve")});
    const HttpResponse approved = postForm(service, QStringLiteral("/oauth/v2/authorize"), fields);
    if (approved.status != 302)
        throw std::runtime_error("sign-in: authorize answered " + std::to_string(approved.status));
    const QString code = redirectQuery(approved).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // The exchange has to repeat the redirect address of the authorization request and send the
    // verifier whose challenge went with it, so both steps use the same pkce.
    const HttpResponse exchanged = postForm(service, QStringLiteral("/oauth/v2/token"),
                                            {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                             {QStringLiteral("client_id"), QString::fromLatin1(kClientId)},
                                             {QStringLiteral("code"), code},
                                             {QStringLiteral("redirect_uri"), loopbackRedirect()},
                                             {QStringLiteral("code_verifier"), QString::fromLatin1(pkce.verifier)}});
    // Throws rather than using a QTest check, since those return from a function without a value
    // and this one has tokens to return.
    if (exchanged.status != 200)
        throw std::runtime_error("sign-in: token exchange answered " + exchanged.body.toStdString());
    const QJsonObject body = jsonObject(exchanged);
    return Tokens{body.value(QStringLiteral("access_token")).toString().toLatin1(),
                  body.value(QStringLiteral("refresh_token")).toString().toLatin1()};
}

} // namespace wavelorn::testing
