#include "catalogue/station_address.h"

#include "catalogue/catalogue_store.h"
#include "http/api_error.h"

#include <QUrl>

namespace wavelorn::devservice {

void requireStationAddress(const std::string &url, CatalogueStore &catalogue)
{
    if (url.empty())
        throw ApiError(400, "'url' must be a station's stream address");
    if (url.size() > 2048)
        throw ApiError(400, "'url' is too long");
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || parsed.host().isEmpty())
        throw ApiError(400, "only http and https station addresses are served");
    if (!catalogue.hasStreamAddress(url))
        throw ApiError(403, "not the stream address of a catalogue station");
}

} // namespace wavelorn::devservice
