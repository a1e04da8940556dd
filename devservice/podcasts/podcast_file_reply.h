#pragma once

#include <httplib.h>

#include <string>

namespace wavelorn::devservice {

// Serves a file with "Accept-Ranges: bytes" and one byte range (RFC 9110 §14): 206 with
// Content-Range, 416 with "bytes */size" for a range that lies beyond it; several ranges or a
// malformed one get the whole file. Read from disk as it is sent.
void sendPodcastFile(const httplib::Request &req, httplib::Response &res, const std::string &path,
                     const std::string &contentType);

} // namespace wavelorn::devservice
