#pragma once

#include <string>

namespace wavelorn::devservice {

// Header names, content types, codecs: ASCII only, so no locale is involved.
std::string asciiLower(std::string text);

} // namespace wavelorn::devservice
