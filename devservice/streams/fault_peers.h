#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wavelorn::devservice {

// Two addresses that fail the way broken stations do: a port that refuses connections (bound but
// never listening, so no one else takes it) and a server that accepts and never answers.
class FaultPeers
{
public:
    FaultPeers() = default;
    ~FaultPeers();
    FaultPeers(const FaultPeers &) = delete;
    FaultPeers &operator=(const FaultPeers &) = delete;

    bool start(std::string &error);
    void stop();
    int refusedPort() const { return m_refusedPort; }
    int silentPort() const { return m_silentPort; }

private:
    void holdConnections();

    int m_refusedFd = -1;
    int m_silentFd = -1;
    int m_refusedPort = 0;
    int m_silentPort = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace wavelorn::devservice
