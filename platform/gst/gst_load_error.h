#pragma once

#include <QString>
#include <QUrl>

#include <gst/gst.h>

#include <exception>
#include <optional>

namespace wavelorn::gst {

// What went wrong while a source was loading, collected from the bus: the HTTP status the
// source element saw, the first error, and a decoder that was missing.
struct LoadFailure
{
    QUrl url;
    std::optional<int> httpStatus; // from the "http-headers" element message; 0 = no answer
    bool fromHttpSource = false;   // the first error came from the HTTP source element
    GQuark domain = 0;
    int code = 0;
    QString message;
    QString missingPlugin; // "text/html decoder"
    bool noAudio = false;  // prerolled without any audio stream
};

// The error the load fails with: HttpError for an HTTP failure status, NetworkError when the
// host never answered, UnplayableError for everything that is not playable audio.
std::exception_ptr classifyLoadFailure(const LoadFailure &failure);

// Fills the error fields of a failure from an ERROR message.
void readErrorMessage(GstMessage *message, LoadFailure &failure);
// Notes the HTTP status ("http-headers") or a missing decoder ("missing-plugin") of an element
// message; other messages change nothing.
void readElementMessage(GstMessage *message, LoadFailure &failure);

} // namespace wavelorn::gst
