#pragma once

#include <httplib.h>

#include <cstdint>
#include <optional>

namespace wavelorn::devservice {

struct ByteRange
{
    std::int64_t first = 0;
    std::int64_t last = 0; // inclusive
};

// One "bytes=" range of a file of `size` bytes (RFC 9110 §14). nullopt: serve the whole file
// (no Range, several ranges, another unit, a malformed one); a range with first > last: none
// of it is there (416).
std::optional<ByteRange> requestedByteRange(const httplib::Request &req, std::int64_t size);

} // namespace wavelorn::devservice
