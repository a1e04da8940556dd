/*
 * Builds the fixed set of eight stations a development run offers: three on Icecast mounts, one on
 * a plain stream without titles, and four that fail in different ways. Ids, names and votes are
 * constants, while every address is put together from the endpoints passed in, so the list must be
 * rebuilt when the ports change. Most entries get their location from a shared helper, and a last
 * pass over the finished list derives each homepage from the station's id.
 */
#include "catalogue/demo_stations.h"

namespace wavelorn::devservice {

namespace {

// Works on its own copy and returns it, so the caller's station stays unchanged and only the
// returned value carries the place. The five fields must agree with each other, since country,
// region and city can each be looked up.
Station inBerlin(Station s)
{
    s.country = "Germany";
    s.countrycode = "DE";
    s.region = "Berlin";
    s.iso_3166_2 = "DE-BE";
    s.city = "Berlin";
    return s;
}

} // namespace

// The path starts with a slash, so the base address put in front of it must not end with one.
std::string demoPagePath(const std::string &stationuuid)
{
    return "/demo/stations/" + stationuuid + "/";
}

std::vector<Station> demoStations(const StreamEndpoints &e)
{
    std::vector<Station> out;

    Station melody;
    melody.stationuuid = "de000000-0000-4000-8000-000000000001";
    melody.name = "Wavelorn Demo · Melody";
    melody.url = e.icecastUrl + "/melody.mp3";
    // Both address fields hold the same value, so a lookup by either one finds the station.
    melody.url_resolved = melody.url;
    melody.tags = "demo,melody,pop";
    melody.codec = "MP3";
    melody.bitrate = 128;
    melody.description = "A synthesised melody, a new title every few seconds";
    // Votes fall from 100000 to 99000 to 98000, which fixes the order of the three playable
    // stations in lists sorted by votes. The test stations have 3 each and sort well below them.
    melody.votes = 100000;
    out.push_back(inBerlin(melody));

    Station chimes;
    chimes.stationuuid = "de000000-0000-4000-8000-000000000002";
    chimes.name = "Wavelorn Demo · Chimes";
    chimes.url = e.icecastUrl + "/chimes.ogg";
    chimes.url_resolved = chimes.url;
    chimes.tags = "demo,ambient,chimes";
    chimes.codec = "OGG";
    chimes.bitrate = 112;
    chimes.description = "Bells over a soft drone, in Ogg Vorbis";
    chimes.votes = 99000;
    out.push_back(inBerlin(chimes));

    // Skips the Berlin helper and sets its own place, which gives the list a second country and
    // region.
    Station surf;
    surf.stationuuid = "de000000-0000-4000-8000-000000000003";
    surf.name = "Wavelorn Demo · Surf";
    surf.url = e.icecastUrl + "/surf.mp3";
    surf.url_resolved = surf.url;
    surf.country = "United States";
    surf.countrycode = "US";
    surf.region = "California";
    surf.iso_3166_2 = "US-CA";
    surf.city = "San Francisco";
    surf.tags = "demo,ambient,nature";
    surf.codec = "MP3";
    surf.bitrate = 96;
    surf.description = "Waves breaking on a synthetic shore";
    surf.votes = 98000;
    out.push_back(surf);

    // Plays, but never announces a title: what a station without ICY metadata looks like.
    Station plain;
    plain.stationuuid = "de000000-0000-4000-8000-0000000000f5";
    plain.name = "Wavelorn Test · No titles";
    plain.url = e.serviceUrl + "/streams/plain.mp3";
    plain.url_resolved = plain.url;
    plain.tags = "test,untitled";
    plain.codec = "MP3";
    plain.bitrate = 128;
    plain.description = "Plays a melody without ever announcing a title";
    plain.votes = 3;
    out.push_back(inBerlin(plain));

    // The url member is a std::string because it is joined at run time; a const char pointer into
    // that temporary would dangle. The other members point at literals, which outlive the array.
    const struct
    {
        const char *id;
        const char *name;
        std::string url;
        const char *description;
    } failing[] = {
        {"de000000-0000-4000-8000-0000000000f1", "Wavelorn Test · Gone (404)", e.serviceUrl + "/streams/gone.mp3",
         "Its stream address answers 404"},
        {"de000000-0000-4000-8000-0000000000f2", "Wavelorn Test · Refused",
         "http://127.0.0.1:" + std::to_string(e.refusedPort) + "/stream.mp3", "Nothing listens at its address"},
        {"de000000-0000-4000-8000-0000000000f3", "Wavelorn Test · Silent server",
         "http://127.0.0.1:" + std::to_string(e.silentPort) + "/stream.mp3",
         "Its server accepts the connection and never answers"},
        {"de000000-0000-4000-8000-0000000000f4", "Wavelorn Test · Not audio", e.serviceUrl + "/streams/not-audio",
         "Its address serves a web page, not audio"},
    };
    for (const auto &f : failing) {
        Station s;
        s.stationuuid = f.id;
        s.name = f.name;
        s.url = f.url;
        s.tags = "test,failure";
        s.codec = "MP3";
        s.bitrate = 128;
        s.description = f.description;
        s.votes = 3;
        out.push_back(inBerlin(s));
    }
    // Runs after all the stations are in the list, and by reference, so that each stored element
    // gets its homepage.
    for (Station &s : out)
        s.homepage = e.serviceUrl + demoPagePath(s.stationuuid);
    return out;
}

} // namespace wavelorn::devservice
