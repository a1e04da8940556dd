#pragma once

#include <string>

namespace wavelorn::devservice {

class CatalogueStore;

// The service fetches only the stream addresses of catalogue stations, so that it never becomes
// an open proxy to other hosts or to local files. Throws ApiError(400) for an address that is not
// http(s) and ApiError(403) for one that no station streams from.
void requireStationAddress(const std::string &url, CatalogueStore &catalogue);

} // namespace wavelorn::devservice
