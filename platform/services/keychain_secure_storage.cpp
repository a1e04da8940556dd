/*
 * Stores secrets through keychain jobs, each run by runJob(), which turns the job's end or the
 * time limit into one JobResult. The first timeout or real error sets m_memoryOnly, which is never
 * reset, and later calls use m_memory alone. A value whose write fails goes to m_memory, so it can
 * still be read in this run. A missing entry is a normal answer and causes no switch.
 */
#include "services/keychain_secure_storage.h"

#include "core/deferred.h"
#include "core/logging.h"

#include <qt6keychain/keychain.h>

namespace wavelorn {

namespace {

struct JobResult
{
    bool timedOut = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString text;
};

// Runs one keychain job under our own time limit: a keyring that never answers would otherwise
// hold the caller for 50 s.
QCoro::Task<JobResult> runJob(QKeychain::Job *job, Scheduler &scheduler, Duration limit)
{
    Deferred<JobResult> done;
    // The job deletes itself when it finishes, even if the caller stopped waiting at the limit.
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *finished) mutable {
        JobResult result;
        result.error = finished->error();
        result.errorText = finished->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            result.text = read->textData();
        done.resolve(result);
    });
    Timer limitTimer = Timer::singleShot(scheduler, limit, nullptr, [done]() mutable {
        JobResult result;
        result.timedOut = true;
        done.resolve(result);
    });
    job->start();
    co_return co_await done;
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(Scheduler &scheduler, QString service, Duration timeLimit)
    : m_scheduler(scheduler), m_service(std::move(service)), m_timeLimit(timeLimit)
{
}

void KeychainSecureStorage::fallBackToMemory(const QString &why)
{
    // Several calls may fail at the same time; only the first one logs the warning.
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    qCWarning(lcPlatform).noquote() << QStringLiteral("Secure storage unavailable (%1): secrets are kept in memory for this run only").arg(why);
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    if (!m_memoryOnly) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        const JobResult result = co_await runJob(job, m_scheduler, m_timeLimit);
        // The timeout is tested first because such a result still carries NoError and would pass
        // for a successful read of an empty text.
        if (result.timedOut)
            fallBackToMemory(QStringLiteral("no answer"));
        else if (result.error == QKeychain::NoError)
            co_return result.text;
        else if (result.error == QKeychain::EntryNotFound)
            co_return m_memory.contains(key) ? std::optional<QString>(m_memory.value(key)) : std::nullopt;
        else
            fallBackToMemory(result.errorText);
    }
    // Reached when the keyring was already given up or has just failed in this call.
    if (m_memory.contains(key))
        co_return m_memory.value(key);
    co_return std::nullopt;
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    if (!m_memoryOnly) {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setTextData(value);
        const JobResult result = co_await runJob(job, m_scheduler, m_timeLimit);
        if (result.timedOut)
            fallBackToMemory(QStringLiteral("no answer"));
        else if (result.error != QKeychain::NoError)
            fallBackToMemory(result.errorText);
        else {
            // The keyring now holds the newest value, so an older copy in memory must not be found
            // later.
            m_memory.remove(key);
            co_return;
        }
    }
    m_memory.insert(key, value);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    // The memory copy goes before the wait, so it is gone whatever the keyring answers.
    m_memory.remove(key);
    if (m_memoryOnly)
        co_return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobResult result = co_await runJob(job, m_scheduler, m_timeLimit);
    if (result.timedOut)
        fallBackToMemory(QStringLiteral("no answer"));
    else if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        fallBackToMemory(result.errorText);
}

} // namespace wavelorn
