/*
 * Splits a single range at its first dash and clamps it to the file, so "first-last", "first-" and
 * "-count" all become inclusive offsets.
 */
#include "http/byte_range.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace wavelorn::devservice {

namespace {

std::optional<std::int64_t> byteRangeNumber(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit and accepts a minus sign; the end and sign checks
    // turn away "12x" and "-5".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ByteRange> requestedByteRange(const httplib::Request &req, std::int64_t size)
{
    const std::string header = req.get_header_value("Range");
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos)
        return std::nullopt;
    const std::string_view asked = std::string_view(header).substr(6);
    const std::size_t dash = asked.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto first = byteRangeNumber(asked.substr(0, dash));
    const auto last = byteRangeNumber(asked.substr(dash + 1));
    if (!first) {
        if (!last)
            return std::nullopt;
        if (*last == 0 || size == 0)
            return ByteRange{1, 0};
        // "-500" of 2000 bytes gives 1500 to 1999; of 300 bytes, 0 to 299.
        return ByteRange{std::max<std::int64_t>(0, size - *last), size - 1};
    }
    if (last && *last < *first)
        return std::nullopt;
    // An empty file always ends here, so size - 1 below is never negative.
    if (*first >= size)
        return ByteRange{1, 0};
    // With 1000 bytes, "900-5000" and "900-" both give 900 to 999.
    return ByteRange{*first, last ? std::min(*last, size - 1) : size - 1};
}

} // namespace wavelorn::devservice
