#pragma once

#include "core/shutdown_signal.h"
#include "streams/child_process.h"

#include <mutex>
#include <string>
#include <thread>

namespace wavelorn::devservice {

struct IcecastAccess
{
    int port = 0;
    std::string sourcePassword;
    std::string adminUser = "admin";
    std::string adminPassword;
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// Runs a real Icecast2 on a free loopback port with a generated configuration and passwords of its
// own, restarts it if it dies, and stops it with the service. As root it runs Icecast as "nobody"
// (Debian's Icecast refuses to run as root); the config then lives in a folder that user owns.
class IcecastSupervisor
{
public:
    explicit IcecastSupervisor(const ShutdownSignal &shutdown) : m_shutdown(shutdown) {}
    ~IcecastSupervisor();

    // Picks the port and writes the configuration under runDir; does not start anything yet.
    bool prepare(const std::string &runDir, std::string &error);
    // Starts Icecast and waits until it accepts connections.
    bool start(std::string &error);
    void stop();
    const IcecastAccess &access() const { return m_access; }

private:
    bool launch(std::string &error);
    bool waitUntilListening(std::chrono::milliseconds limit);
    void watch();

    const ShutdownSignal &m_shutdown;
    IcecastAccess m_access;
    std::string m_dir;
    std::string m_config;
    SpawnOptions m_spawn;
    std::mutex m_mutex;
    ChildProcess m_child;
    std::thread m_watcher;
    bool m_stopping = false;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
int freeLoopbackPort();

} // namespace wavelorn::devservice
