/*
 * Classifies a URI by testing it against a fixed list of prefix patterns and giving the source
 * name of the first one that matches.
 */
#include "music_source.h"

#include <QRegularExpression>

#include <array>

namespace koru {

QString musicSourceFromUri(const QString &uri)
{
    struct Rule
    {
        const char *pattern;
        const char *source;
    };
    // First match wins, so the order matters (hls-radio before the plain http rule, say).
    static const std::array<Rule, 14> rules{{
        {"^$", "NONE"},
        {"^x-file-cifs:", "LIBRARY"},
        {"^x-rincon-mp3radio:", "RADIO"},
        {"^x-sonosapi-stream:", "RADIO"},
        {"^x-sonosapi-radio:", "RADIO"},
        {"^x-sonosapi-hls:", "RADIO"},
        {"^x-sonos-http:sonos", "RADIO"},
        {"^aac:", "RADIO"},
        {"^hls-radio:", "RADIO"},
        {"^https?:", "WEB_FILE"},
        {"^x-rincon-stream:", "LINE_IN"},
        {"^x-sonos-htastream:", "TV"},
        {"^x-sonos-vli:.*,airplay:", "AIRPLAY"},
        {"^x-sonos-vli:.*,spotify:", "SPOTIFY_CONNECT"},
    }};
    // Compiled on the first call and kept for later ones; compiled[i] belongs to rules[i]. For
    // example "x-sonos-vli:abc:1,spotify:xyz" fails the airplay rule and then matches the next
    // one, giving "SPOTIFY_CONNECT".
    static const auto compiled = []() {
        std::array<QRegularExpression, rules.size()> out;
        for (size_t i = 0; i < rules.size(); ++i)
            out[i] = QRegularExpression(QLatin1String(rules[i].pattern));
        return out;
    }();
    for (size_t i = 0; i < rules.size(); ++i)
        if (compiled[i].match(uri).hasMatch())
            return QLatin1String(rules[i].source);
    return QStringLiteral("UNKNOWN");
}

} // namespace koru
