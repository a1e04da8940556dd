#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wavelorn::devservice {

// The boundary of a multipart/form-data Content-Type (RFC 7578, RFC 2046 §5.1.1), or nullopt
// when the type is another one or its boundary is missing or malformed.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// One part's headers, as far as form data needs them.
struct MultipartPart
{
    std::string name;
    std::string filename;
    bool hasFilename = false;
    std::string contentType;
};

// Reads a multipart/form-data body as it arrives, in pieces cut anywhere: part headers are held
// (at most kMaxHeaderBytes), part contents are handed on and never held whole.
class MultipartReader
{
public:
    static constexpr std::size_t kMaxHeaderBytes = 8 * 1024;

    struct Handlers
    {
        // Each returns false to stop reading.
        std::function<bool(const MultipartPart &)> partBegins;
        std::function<bool(const char *data, std::size_t size)> partData;
        std::function<bool()> partEnds;
    };

    MultipartReader(const std::string &boundary, Handlers handlers);

    // False once the body is malformed (error() says why) or a handler stopped.
    bool feed(const char *data, std::size_t size);
    // Whether the closing boundary was read; what follows it is ignored.
    bool finished() const { return m_state == State::Epilogue; }
    const std::string &error() const { return m_error; }

private:
    enum class State { Preamble, AfterDelimiter, Headers, Content, Epilogue, Failed };

    bool step();
    std::string_view unread() const;
    bool scanForDelimiter(bool deliver);
    bool readAfterDelimiter();
    bool readHeaders();
    bool fail(std::string why);

    std::string m_delimiter; // CRLF "--" boundary
    Handlers m_handlers;
    State m_state = State::Preamble;
    std::string m_buffer;
    std::size_t m_read = 0; // bytes of m_buffer taken in this piece
    std::string m_error;
};

} // namespace wavelorn::devservice
