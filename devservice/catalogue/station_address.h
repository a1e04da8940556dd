#pragma once

#include <string>

namespace wavelorn::devservice {

class CatalogueStore;
class MyStationsStore;

// An absolute http(s) URL with a host, of at most 2048 characters.
bool isHttpAddress(const std::string &url);

// The service fetches only the stream addresses of catalogue stations and of the caller's own
// stations, so that it never becomes an open proxy to other hosts or to local files. Throws
// ApiError(400) for an address that is not http(s) and ApiError(403) for one that none of those
// stations streams from.
void requireStationAddress(const std::string &url, CatalogueStore &catalogue, MyStationsStore &own,
                           const std::string &owner);

} // namespace wavelorn::devservice
