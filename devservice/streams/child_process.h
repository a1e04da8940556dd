#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

struct SpawnOptions
{
    std::vector<std::string> argv; // argv[0] is the program, looked up in PATH
    std::string logFile;           // stdout and stderr go here (appended)
    std::optional<uid_t> uid;      // run as this user (the caller must be root)
    std::optional<gid_t> gid;
};

// A child that dies with this process: it gets SIGTERM when the thread that started it ends,
// which for us means when the service goes away, even by SIGKILL. The child starts with a clean
// signal mask, default signal actions, only fds 0-2, and its own process group.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool start(const SpawnOptions &options, std::string &error);
    pid_t pid() const { return m_pid; }
    // False once the child has exited (and then reaps it).
    bool isRunning();
    // SIGTERM, then SIGKILL after the grace period; reaps the child.
    void terminate(std::chrono::milliseconds grace);
    int exitStatus() const { return m_status; }

private:
    pid_t m_pid = -1;
    int m_status = 0;
};

} // namespace wavelorn::devservice
