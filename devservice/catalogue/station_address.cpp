/*
 * Decides whether a URL is well formed for streaming and whether a given owner may have it
 * fetched.
 */
#include "catalogue/station_address.h"

#include "catalogue/catalogue_store.h"
#include "http/api_error.h"
#include "mystations/my_stations_store.h"

#include <QUrl>

namespace wavelorn::devservice {

bool isHttpAddress(const std::string &url)
{
    if (url.empty() || url.size() > 2048)
        return false;
    // Strict mode makes malformed input invalid, where the default mode would try to repair it.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

// Empty and overlong input are tested here first to get their own messages, as isHttpAddress only
// answers false. The stores are asked last, the owner's only when the catalogue has no match.
void requireStationAddress(const std::string &url, CatalogueStore &catalogue, MyStationsStore &own, const std::string &owner)
{
    if (url.empty())
        throw ApiError(400, "'url' must be a station's stream address");
    if (url.size() > 2048)
        throw ApiError(400, "'url' is too long");
    if (!isHttpAddress(url))
        throw ApiError(400, "only http and https station addresses are served");
    if (!catalogue.hasStreamAddress(url) && !own.streamsFrom(owner, url))
        throw ApiError(403, "not the stream address of a catalogue station or of one of your stations");
}

} // namespace wavelorn::devservice
