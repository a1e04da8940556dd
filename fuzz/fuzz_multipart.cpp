// The service's streaming multipart/form-data reader on arbitrary bodies cut into arbitrary
// pieces: what it reports must not depend on where the pieces were cut, and a body built from
// parts must read back as those parts.
#include "recordings/multipart_reader.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace wavelorn::devservice;

namespace {

struct Reading
{
    std::vector<std::string> events; // a part's headers, then its content, in order
    bool ok = true;
    bool finished = false;
    std::string error;

    bool operator==(const Reading &) const = default;
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Reads the body in pieces of 1 to 64 bytes drawn from the seed, or all at once without one.
Reading read(std::string_view body, const std::string &boundary, std::optional<std::uint32_t> seed)
{
    Reading out;
    MultipartReader reader(boundary, MultipartReader::Handlers{
                                         [&out](const MultipartPart &part) {
                                             out.events.push_back("part " + part.name + '|' + part.filename + '|'
                                                                  + (part.hasFilename ? "1|" : "0|") + part.contentType);
                                             out.events.emplace_back();
                                             return true;
                                         },
                                         [&out](const char *data, std::size_t size) {
                                             check(size > 0);
                                             out.events.back().append(data, size);
                                             return true;
                                         },
                                         [&out] {
                                             out.events.emplace_back("end");
                                             return true;
                                         },
                                     });
    for (std::size_t at = 0; at < body.size() && out.ok;) {
        std::size_t piece = body.size();
        if (seed) {
            *seed = *seed * 1103515245u + 12345u;
            piece = std::min<std::size_t>((*seed >> 16) % 64 + 1, body.size() - at);
        }
        out.ok = reader.feed(body.data() + at, piece);
        at += piece;
    }
    out.finished = reader.finished();
    out.error = reader.error();
    check(out.ok || !out.error.empty());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const std::uint32_t seed = data[0] | (std::uint32_t(data[1]) << 8) | 1u;
    const std::string_view input(reinterpret_cast<const char *>(data + 2), size - 2);

    if (const auto boundary = multipartBoundary(input))
        check(!boundary->empty() && boundary->size() <= 70);

    // Any body: the pieces change nothing.
    const std::string boundary = "fz" + std::to_string(data[0] % 4);
    check(read(input, boundary, std::nullopt) == read(input, boundary, seed));

    // Parts cut from the input at "|", in a body of a boundary none of them holds.
    std::vector<std::string> contents;
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t bar = std::min(input.find('|', at), input.size());
        contents.emplace_back(input.substr(at, bar - at));
        at = bar + 1;
    }
    std::string body = "preamble\r\n";
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (contents[i].find("--" + boundary) != std::string::npos)
            return 0;
        const std::string name = "f" + std::to_string(i);
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"a\\\"b\"\r\n\r\n"
            + contents[i] + "\r\n";
        expected.push_back("part " + name + "|a\"b|1|");
        expected.push_back(contents[i]);
        expected.emplace_back("end");
    }
    body += "--" + boundary + "--\r\nepilogue";
    Reading parsed = read(body, boundary, seed);
    // An empty part reports no content.
    std::erase_if(expected, [](const std::string &event) { return event.empty(); });
    std::erase_if(parsed.events, [](const std::string &event) { return event.empty(); });
    check(parsed.ok && parsed.finished && parsed.events == expected);
    return 0;
}
