/*
 * Opens two loopback ports that act as broken servers. Both sockets are bound, but only the silent
 * one listens, and one thread accepts its clients and discards what they send. start must succeed
 * before the ports are used, and stop ends the thread before it closes the sockets that the thread
 * polls.
 */
#include "streams/fault_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>

namespace wavelorn::devservice {

namespace {

// When a 65th connection arrives, the oldest is closed, which bounds the descriptors in use.
constexpr std::size_t kMaxHeld = 64;

// Port 0 in the zeroed address lets the kernel pick a free port, and getsockname then reads back
// which one it chose. On failure port is left unchanged.
int boundSocket(int &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

FaultPeers::~FaultPeers()
{
    stop();
}

bool FaultPeers::start(std::string &error)
{
    m_refusedFd = boundSocket(m_refusedPort);
    m_silentFd = boundSocket(m_silentPort);
    // After a failure here, a socket that did open stays in its member until stop or the
    // destructor closes it.
    if (m_refusedFd < 0 || m_silentFd < 0 || listen(m_silentFd, 16) != 0) {
        error = "cannot open the failing test addresses";
        return false;
    }
    m_thread = std::thread([this] { holdConnections(); });
    return true;
}

void FaultPeers::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    // Setting each descriptor to -1 makes a second stop, such as the one from the destructor, do
    // nothing.
    for (int *fd : {&m_refusedFd, &m_silentFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

void FaultPeers::holdConnections()
{
    std::deque<int> held;
    char scratch[4096];
    while (!m_stop) {
        std::vector<pollfd> fds{{m_silentFd, POLLIN, 0}};
        for (int fd : held)
            fds.push_back({fd, POLLIN, 0});
        // The 200 ms limit lets the loop look at m_stop even when no client does anything.
        if (poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int client = accept4(m_silentFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                held.push_back(client);
                if (held.size() > kMaxHeld) {
                    close(held.front());
                    held.pop_front();
                }
            }
        }
        // Requests are read and ignored; a connection ends only when its client gives up.
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // Zero means the client closed its side and a negative result means an error; either
            // way the connection is dropped.
            if (read(fds[i].fd, scratch, sizeof scratch) <= 0) {
                close(fds[i].fd);
                std::erase(held, fds[i].fd);
            }
        }
    }
    for (int fd : held)
        close(fd);
}

} // namespace wavelorn::devservice
