/*
 * Reads a multipart/form-data body piece by piece and passes its parts to handlers without holding
 * a whole part in memory. multipartBoundary() takes the boundary from the Content-Type, and the
 * reader is built with it. Each feed() appends to m_buffer and runs step() until more bytes are
 * needed; m_read marks how far the buffer is used up. The states go from Preamble to
 * AfterDelimiter, then round through Headers, Content and AfterDelimiter for each part, and end in
 * Epilogue after the closing boundary. A broken rule or a handler that returns false leads to
 * Failed, which is final.
 */
#include "recordings/multipart_reader.h"

#include <utility>
#include <vector>

namespace wavelorn::devservice {

namespace {

constexpr std::string_view kCrlf = "\r\n";
// Spaces or tabs a sender may put between a boundary and its line end (RFC 2046 "transport padding").
constexpr std::size_t kMaxPadding = 256;

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string loweredAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = lowerAscii(c);
    return out;
}

std::string_view trimmedView(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

using HeaderParams = std::vector<std::pair<std::string, std::string>>;

// "type; a=b; c=\"d\"" split into the type (lower-case) and its parameters (names lower-case);
// nullopt when a quoted value never ends.
std::optional<std::pair<std::string, HeaderParams>> splitHeaderValue(std::string_view value)
{
    const std::size_t semicolon = value.find(';');
    std::pair<std::string, HeaderParams> out{loweredAscii(trimmedView(value.substr(0, semicolon))), {}};
    std::size_t at = semicolon == std::string_view::npos ? value.size() : semicolon + 1;
    while (at < value.size()) {
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == ';'))
            ++at;
        if (at >= value.size())
            break;
        // Whichever comes first decides: in "a; b=c" the "a" meets ";" before any "=" and is
        // skipped, and reading goes on with "b".
        const std::size_t eq = value.find_first_of("=;", at);
        if (eq == std::string_view::npos || value[eq] == ';') {
            at = eq == std::string_view::npos ? value.size() : eq; // a name without a value: skipped
            continue;
        }
        std::string name = loweredAscii(trimmedView(value.substr(at, eq - at)));
        at = eq + 1;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
            ++at;
        std::string text;
        // Within quotes a ";" is plain text, and a backslash makes the next character literal, so
        // "x\"y;z" gives x"y;z.
        if (at < value.size() && value[at] == '"') {
            ++at;
            bool closed = false;
            while (at < value.size()) {
                const char c = value[at++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && at < value.size())
                    text += value[at++];
                else
                    text += c;
            }
            if (!closed)
                return std::nullopt;
        } else {
            const std::size_t end = std::min(value.find(';', at), value.size());
            text = std::string(trimmedView(value.substr(at, end - at)));
            at = end;
        }
        out.second.emplace_back(std::move(name), std::move(text));
    }
    return out;
}

// The first of several parameters with the same name wins. The pointer leads into params and is
// good only as long as they are; name must be given in lower case.
const std::string *headerParam(const HeaderParams &params, std::string_view name)
{
    for (const auto &[key, value] : params)
        if (key == name)
            return &value;
    return nullptr;
}

bool isBoundaryChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
}

} // namespace

std::optional<std::string> multipartBoundary(std::string_view contentType)
{
    const auto value = splitHeaderValue(contentType);
    if (!value || value->first != "multipart/form-data")
        return std::nullopt;
    const std::string *boundary = headerParam(value->second, "boundary");
    // RFC 2046 allows 1 to 70 characters, and no space at the end.
    if (!boundary || boundary->empty() || boundary->size() > 70 || boundary->back() == ' ')
        return std::nullopt;
    for (char c : *boundary)
        if (!isBoundaryChar(c))
            return std::nullopt;
    return *boundary;
}

// The first boundary may open the body without a line end before it: the buffer starts with one,
// so every delimiter is looked for in the same form.
MultipartReader::MultipartReader(const std::string &boundary, Handlers handlers)
    : m_delimiter("\r\n--" + boundary), m_handlers(std::move(handlers)), m_buffer(kCrlf)
{
}

bool MultipartReader::feed(const char *data, std::size_t size)
{
    if (m_state == State::Failed)
        return false;
    if (m_state == State::Epilogue)
        return true;
    m_buffer.append(data, size);
    // Steps only move m_read and leave m_buffer as it is, so the views they take with unread()
    // stay good while handlers run.
    while (step()) {
    }
    // What was read goes once per piece, not once per part: a piece may hold thousands of them.
    m_buffer.erase(0, m_read);
    m_read = 0;
    return m_state != State::Failed;
}

// One transition; false when more bytes are needed (or reading has stopped).
bool MultipartReader::step()
{
    switch (m_state) {
    case State::Preamble: return scanForDelimiter(false);
    case State::Content: return scanForDelimiter(true);
    case State::AfterDelimiter: return readAfterDelimiter();
    case State::Headers: return readHeaders();
    case State::Epilogue:
        m_read = m_buffer.size();
        return false;
    case State::Failed: return false;
    }
    return false;
}

std::string_view MultipartReader::unread() const
{
    return std::string_view(m_buffer).substr(m_read);
}

// Looks for the next delimiter and, when deliver is set, passes on what stands before it as
// content. The delimiter begins with the line end, so "abc" followed by a line end and the
// boundary delivers just "abc".
bool MultipartReader::scanForDelimiter(bool deliver)
{
    const std::string_view rest = unread();
    const std::size_t found = rest.find(m_delimiter);
    // Bytes that cannot begin a delimiter: everything before a match, or all but a tail that
    // might be the start of one still arriving.
    const std::size_t safe = found != std::string_view::npos ? found
        : rest.size() >= m_delimiter.size()                ? rest.size() - (m_delimiter.size() - 1)
                                                           : 0;
    // A part's content may come in many calls, cut anywhere, and an empty part gets none. The
    // bytes lie in m_buffer, so a handler must copy what it wants to keep.
    if (deliver && safe > 0 && !m_handlers.partData(rest.data(), safe))
        return fail("stopped");
    if (found == std::string_view::npos) {
        m_read += safe;
        return false;
    }
    m_read += found + m_delimiter.size();
    if (deliver && !m_handlers.partEnds())
        return fail("stopped");
    m_state = State::AfterDelimiter;
    return true;
}

bool MultipartReader::readAfterDelimiter()
{
    const std::string_view rest = unread();
    // Two bytes are needed to tell a closing "--" from a line end or padding.
    if (rest.size() < 2)
        return false;
    if (rest.substr(0, 2) == "--") {
        m_state = State::Epilogue;
        m_read = m_buffer.size();
        return false;
    }
    std::size_t at = 0;
    while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t'))
        ++at;
    // Checked before waiting for the line end, so endless padding fails instead of filling the
    // buffer. 256 spaces pass, 257 fail.
    if (at > kMaxPadding)
        return fail("a boundary line is padded too long");
    // Nothing has been marked as read yet, so the next piece starts over at the padding.
    if (rest.size() - at < 2)
        return false;
    // Content holding the boundary at the start of a line is malformed (RFC 2046 §5.1.1).
    if (rest.substr(at, 2) != kCrlf)
        return fail("a boundary is followed by other text on its line");
    m_read += at + 2;
    m_state = State::Headers;
    return true;
}

bool MultipartReader::readHeaders()
{
    const std::string_view rest = unread();
    std::size_t end = 0;
    std::size_t skip = 0;
    // A line end straight away means an empty header block. Such a part has no name and is refused
    // further down.
    if (rest.substr(0, 2) == kCrlf) {
        skip = 2; // no headers at all
    } else if (const std::size_t blank = rest.find("\r\n\r\n"); blank != std::string_view::npos) {
        end = blank;
        // end leaves out the blank line and skip covers it: for "A: b", two line ends and then
        // "xy", end is 4 and skip is 8, so the content starts at "x".
        skip = blank + 4;
    } else {
        // Without this limit, headers that never end would pile up in the buffer; the check after
        // it covers blocks that arrive complete.
        if (rest.size() > kMaxHeaderBytes)
            return fail("the headers of a part are too long");
        return false;
    }
    if (end > kMaxHeaderBytes)
        return fail("the headers of a part are too long");

    MultipartPart part;
    bool named = false;
    std::vector<std::pair<std::string, std::string>> headers;
    const std::string_view block = rest.substr(0, end);
    for (std::size_t at = 0; at < block.size();) {
        std::size_t lineEnd = block.find(kCrlf, at);
        if (lineEnd == std::string_view::npos)
            lineEnd = block.size();
        const std::string_view line = block.substr(at, lineEnd - at);
        at = lineEnd + 2;
        // A line that starts with a space or tab continues the header before it: "form-data;"
        // followed by an indented name="a" is read as one value. This must come before the search
        // for a colon, which such a line may lack.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            if (headers.empty())
                return fail("a part's headers begin with a continuation line");
            headers.back().second += ' ';
            headers.back().second += trimmedView(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return fail("a part has a malformed header line");
        headers.emplace_back(loweredAscii(trimmedView(line.substr(0, colon))),
                             std::string(trimmedView(line.substr(colon + 1))));
    }
    // Other headers are ignored, and when one of these two is repeated, the later one overwrites
    // what it sets.
    for (const auto &[name, value] : headers) {
        if (name == "content-type") {
            part.contentType = value;
        } else if (name == "content-disposition") {
            const auto disposition = splitHeaderValue(value);
            if (!disposition || disposition->first != "form-data")
                return fail("a part's Content-Disposition is not form-data");
            if (const std::string *fieldName = headerParam(disposition->second, "name")) {
                part.name = *fieldName;
                // An empty name counts as a name; only a missing one is refused.
                named = true;
            }
            if (const std::string *filename = headerParam(disposition->second, "filename")) {
                part.filename = *filename;
                part.hasFilename = true;
            }
        }
    }
    if (!named)
        return fail("a part has no name in its Content-Disposition");
    m_read += skip;
    // The handler is told about the part before any of its content, and Content is entered only if
    // it agrees.
    if (!m_handlers.partBegins(part))
        return fail("stopped");
    m_state = State::Content;
    return true;
}

// Returns false so that a step can end with it, which also stops the loop in feed(). The first
// reason is kept, and marking everything as read makes feed() empty the buffer.
bool MultipartReader::fail(std::string why)
{
    if (m_state != State::Failed)
        m_error = std::move(why);
    m_state = State::Failed;
    m_read = m_buffer.size();
    return false;
}

} // namespace wavelorn::devservice
