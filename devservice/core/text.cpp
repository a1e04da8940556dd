/*
 * Lowers A to Z byte by byte and leaves other bytes, such as those of UTF-8 sequences, as they
 * are.
 */
#include "core/text.h"

#include <algorithm>

namespace wavelorn::devservice {

std::string asciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

} // namespace wavelorn::devservice
