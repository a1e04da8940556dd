#pragma once

// Values fixed when the binary was built (generated at build time).
namespace wavelorn::buildinfo {
const char *version();
const char *commit();
const char *date();
}
