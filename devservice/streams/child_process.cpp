/*
 * Forks a program with its output sent to a log and, if asked, another identity, then follows it
 * by pid until it is reaped. start sets m_pid; isRunning and terminate put it back to -1 once the
 * child is collected, so no later call signals a pid the kernel may have reused. Nothing here
 * locks, so callers on several threads must take turns.
 */
#include "streams/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace wavelorn::devservice {

ChildProcess::~ChildProcess()
{
    terminate(std::chrono::milliseconds(2000));
}

bool ChildProcess::start(const SpawnOptions &options, std::string &error)
{
    if (options.argv.empty()) {
        error = "nothing to run";
        return false;
    }
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<char *> argv;
    for (const std::string &arg : options.argv)
        argv.push_back(const_cast<char *>(arg.c_str()));
    // execvp finds the end of the list by this null pointer. The other entries borrow the strings
    // in options.
    argv.push_back(nullptr);
    const int logFd = options.logFile.empty()
        ? open("/dev/null", O_WRONLY | O_CLOEXEC)
        : open(options.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd < 0) {
        error = "cannot open " + options.logFile + ": " + std::strerror(errno);
        return false;
    }
    if (options.uid && fchown(logFd, *options.uid, options.gid.value_or(gid_t(-1))) != 0) {
        // Only the log's owner changes; a failure here is harmless.
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(logFd);
        error = std::string("fork failed: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
            signal(sig, SIG_DFL);
        setpgid(0, 0);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        // The copies made by dup2 lack close-on-exec, so they survive execvp.
        dup2(logFd, 1);
        dup2(logFd, 2);
        // Our listening sockets must not outlive us inside the child.
        syscall(SYS_close_range, 3u, ~0u, 0u);
        // Groups go first: after setuid to an ordinary user the process may no longer change them.
        if (options.gid && (setgroups(1, &*options.gid) != 0 || setgid(*options.gid) != 0))
            _exit(126);
        if (options.uid && setuid(*options.uid) != 0)
            _exit(126);
        // Set after the identity change, which would clear it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come. A changed parent pid
        // reveals that case.
        if (getppid() != parent)
            _exit(0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(logFd);
    m_pid = pid;
    m_status = 0;
    return true;
}

bool ChildProcess::isRunning()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
        return true;
    // This is the raw wait status, not the exit code: a child that left with 127 gives 32512 (127
    // * 256).
    if (r == m_pid)
        m_status = status;
    m_pid = -1;
    return false;
}

void ChildProcess::terminate(std::chrono::milliseconds grace)
{
    if (!isRunning())
        return;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!isRunning())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows can reap the child.
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_status = status;
    m_pid = -1;
}

} // namespace wavelorn::devservice
