#pragma once

#include "api/http_client.h"
#include "core/scheduler.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace wavelorn::testing {

// Runs a task to its end in a nested event loop and hands back its result or rethrows its
// failure. (QCoro::waitFor never returns when the task throws after suspending.)
template<typename T>
T blockOn(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// One run of wavelorn-devservice on a free port with its own data folder, and a real HTTP client
// to talk to it. The service is stopped (SIGTERM) when the harness goes, if the test did not.
class DevService
{
public:
    explicit DevService(QStringList arguments = {});
    ~DevService();

    // The options of the next start(); a restart keeps the data folder (another user, say).
    void setArguments(QStringList arguments) { m_arguments = std::move(arguments); }

    // The service's executable.
    static QString binary();
    // Starts and waits until the service listens; false (with the log printed) when it does not.
    bool start();
    // SIGTERM and wait; the exit code, or -1 when it crashed or had to be killed.
    int stop();
    // SIGKILL, as a crash or an impatient supervisor would.
    void kill();
    qint64 pid() const;
    QString log() const;
    QString dataDir() const { return m_dir.path() + QStringLiteral("/data"); }

    QUrl url(const QString &pathAndQuery) const;
    int port() const { return m_port; }
    QByteArray adminToken() const { return m_adminToken; }

    HttpResponse get(const QString &pathAndQuery, const HttpHeaders &headers = {});
    HttpResponse send(const QByteArray &method, const QString &pathAndQuery, const std::optional<QByteArray> &body = {},
                      const HttpHeaders &headers = {});
    HttpResponse request(HttpRequest request);
    HttpClient &client() { return *m_client; }
    Scheduler &scheduler() { return m_scheduler; }

private:
    QStringList m_arguments;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_log;
    QByteArray m_adminToken;
    int m_port = 0;
    QtScheduler m_scheduler;
    std::unique_ptr<QtHttpClient> m_client;
};

QJsonDocument json(const HttpResponse &response);
QJsonObject jsonObject(const HttpResponse &response);
QJsonArray jsonArray(const HttpResponse &response);

// PKCE pieces as a native app makes them.
struct Pkce
{
    QByteArray verifier;
    QByteArray challenge;
    static Pkce make();
};

struct Tokens
{
    QByteArray access;
    QByteArray refresh;
};

// The query of a redirect's Location (code, state or error...).
QUrlQuery redirectQuery(const HttpResponse &response);

// The client id and loopback redirect the harness signs in with.
inline const QByteArray kClientId = "271828182845904523";
QString loopbackRedirect();

// A form POST to the token endpoint.
HttpResponse postForm(DevService &service, const QString &path, const QList<std::pair<QString, QString>> &fields);

// Asks for a code through the sign-in page's form (approve) and exchanges it; fails the test on
// any unexpected answer.
Tokens signIn(DevService &service);
QString authorizeQuery(const Pkce &pkce, const QString &state, const QString &redirect = loopbackRedirect());
HttpHeaders bearer(const QByteArray &token);

} // namespace wavelorn::testing
