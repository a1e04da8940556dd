/*
 * Writes an Icecast configuration, runs the server as a child process and starts it again when it
 * exits. prepare comes first and fixes the port, passwords and spawn options; start launches the
 * child and then a watcher thread. m_mutex guards the child and m_stopping, which the watcher and
 * stop both use. The watcher leaves its loop only through m_shutdown, so that signal must be
 * raised for stop to finish once start has succeeded.
 */
#include "streams/icecast_supervisor.h"

#include "core/log.h"
#include "core/secrets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace wavelorn::devservice {

namespace {

bool canConnect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// The relay password is drawn here and, unlike the source and admin passwords, not kept in the
// access data.
std::string configXml(const IcecastAccess &a, const std::string &dir)
{
    return "<icecast>\n"
           "  <location>Wavelorn development service</location>\n"
           "  <admin>dev@wavelorn.test</admin>\n"
           "  <limits><clients>100</clients><sources>16</sources><queue-size>524288</queue-size>"
           "<client-timeout>30</client-timeout><header-timeout>15</header-timeout><source-timeout>10</source-timeout>"
           "<burst-on-connect>1</burst-on-connect><burst-size>65535</burst-size></limits>\n"
           "  <authentication><source-password>" + a.sourcePassword + "</source-password>"
           "<relay-password>" + randomToken(18) + "</relay-password>"
           "<admin-user>" + a.adminUser + "</admin-user><admin-password>" + a.adminPassword + "</admin-password>"
           "</authentication>\n"
           "  <hostname>127.0.0.1</hostname>\n"
           "  <listen-socket><port>" + std::to_string(a.port) + "</port><bind-address>127.0.0.1</bind-address></listen-socket>\n"
           "  <fileserve>1</fileserve>\n"
           "  <paths><basedir>" + dir + "</basedir><logdir>" + dir + "</logdir>"
           "<webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>\n"
           "  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>\n"
           "  <security><chroot>0</chroot></security>\n"
           "</icecast>\n";
}

} // namespace

// Binding to port 0 makes the kernel choose. The socket is closed before returning so that another
// process can bind the port; -1 reports failure.
int freeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = -1;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

IcecastSupervisor::~IcecastSupervisor()
{
    stop();
}

bool IcecastSupervisor::prepare(const std::string &runDir, std::string &error)
{
    m_access.port = freeLoopbackPort();
    m_access.sourcePassword = randomToken(18);
    m_access.adminPassword = randomToken(18);
    if (m_access.port <= 0) {
        error = "no free port for Icecast";
        return false;
    }
    m_dir = runDir + "/icecast";
    m_config = m_dir + "/icecast.xml";
    // A folder that already exists counts as a failure too, so runDir must not hold an icecast
    // folder yet.
    if (mkdir(m_dir.c_str(), 0700) != 0) {
        error = "cannot create " + m_dir;
        return false;
    }
    {
        // Leaving this block closes the stream, so the file is written out before launch hands its
        // path to Icecast.
        std::ofstream out(m_config, std::ios::trunc);
        out << configXml(m_access, m_dir);
        if (!out) {
            error = "cannot write " + m_config;
            return false;
        }
    }
    // The file holds passwords in plain text, so only its owner may read it.
    chmod(m_config.c_str(), 0600);
    m_spawn.argv = {"icecast2", "-c", m_config};
    m_spawn.logFile = m_dir + "/console.log";
    // Without root, uid and gid stay unset and the child keeps the identity of the service.
    if (geteuid() == 0) {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody) {
            error = "running as root, but there is no user 'nobody' to run Icecast as";
            return false;
        }
        m_spawn.uid = nobody->pw_uid;
        // Icecast must reach its folder: let others through the parent folder, not read it.
        chmod(runDir.c_str(), 0711);
        m_spawn.gid = nobody->pw_gid;
        // The folder and file modes admit only the owner, so without this change Icecast could not
        // enter its folder or read its configuration.
        if (chown(m_dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0
            || chown(m_config.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            error = "cannot hand " + m_dir + " to user nobody";
            return false;
        }
    }
    return true;
}

// The caller must hold m_mutex, as start and watch do. A restart reuses the port and passwords
// from prepare, so what access() returned earlier stays valid.
bool IcecastSupervisor::launch(std::string &error)
{
    if (!m_child.start(m_spawn, error))
        return false;
    if (!waitUntilListening(std::chrono::milliseconds(8000))) {
        // A child that runs but does not accept connections is stopped, so a failed launch leaves
        // no process behind.
        m_child.terminate(std::chrono::milliseconds(1000));
        error = "Icecast did not start listening on port " + std::to_string(m_access.port) + " (see " + m_dir + "/)";
        return false;
    }
    return true;
}

bool IcecastSupervisor::start(std::string &error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!launch(error))
        return false;
    logLine("[icecast] listening on " + m_access.baseUrl() + " (pid " + std::to_string(m_child.pid()) + ")");
    // The watcher starts only after a successful launch, so a failed first start is reported to
    // the caller and not retried.
    m_watcher = std::thread([this] { watch(); });
    return true;
}

bool IcecastSupervisor::waitUntilListening(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Checking the child first ends the wait soon after Icecast exits, for example on a bad
        // configuration, instead of using up the whole limit.
        if (!m_child.isRunning())
            return false;
        if (canConnect(m_access.port))
            return true;
        // Shutdown cuts the wait short, so stop does not have to wait out the 8 seconds for the
        // mutex.
        if (m_shutdown.waitFor(std::chrono::milliseconds(50)))
            return false;
    }
    return false;
}

void IcecastSupervisor::watch()
{
    while (!m_shutdown.waitFor(std::chrono::milliseconds(500))) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once stop has ended the child on purpose, m_stopping keeps this loop from starting it
        // again.
        if (m_stopping || m_child.isRunning())
            continue;
        logLine("[icecast] exited unexpectedly (status " + std::to_string(m_child.exitStatus()) + "); restarting");
        std::string error;
        // A failed restart leaves no running child, so the next round, about 500 ms later, tries
        // again.
        if (!launch(error))
            logLine("[icecast] restart failed: " + error);
    }
}

void IcecastSupervisor::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_child.terminate(std::chrono::milliseconds(3000));
    }
    // The lock is released before the join because the watcher may be waiting for it. If start
    // never succeeded, there is no thread to join.
    if (m_watcher.joinable())
        m_watcher.join();
}

} // namespace wavelorn::devservice
