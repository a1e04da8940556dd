#pragma once

#include "recordings/recording.h"

#include <QString>

#include <optional>
#include <string>

namespace wavelorn::devservice {

// A LIKE pattern matching any text that holds `query`, with "%", "_" and the escape character
// "\" in it taken literally (use with ESCAPE '\').
std::string containsPattern(const std::string &query);

struct SearchHit
{
    std::string matchedIn; // the field's name as in the recording's JSON
    QString snippet;       // a short piece around the match, the match wrapped in "**"
};

// Where the query (ignoring case) is in the recording: the first of trackTitle, artist, album,
// tags, description and stationName that holds it.
std::optional<SearchHit> findInRecording(const Recording &recording, const QString &query);

// The text around the first match of the query in it, cut at word ends when it is long.
QString snippetAround(const QString &text, qsizetype at, qsizetype length);

} // namespace wavelorn::devservice
