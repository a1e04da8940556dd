#pragma once

#include <httplib.h>

#include <QString>

#include <thread>

namespace wavelorn::devspeaker {

class Speaker;

// The speaker's port: device description, the SOAP control endpoints, and its own /dev controls.
// cpp-httplib on its threads; every request but a successful Get action gets one log line.
class HttpFront
{
public:
    explicit HttpFront(Speaker &speaker);
    ~HttpFront();

    bool bind(const QString &address, int port);
    void start();
    void stop();

private:
    void control(const char *service, const httplib::Request &req, httplib::Response &res);

    Speaker &m_speaker;
    httplib::Server m_server;
    std::thread m_thread;
};

} // namespace wavelorn::devspeaker
