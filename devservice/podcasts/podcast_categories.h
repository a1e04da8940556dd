#pragma once

#include <string>
#include <vector>

namespace wavelorn::devservice {

// The top-level categories of podcast directories (the iTunes list); a category's id is its place
// in the list, from 1.
const std::vector<std::string> &podcastCategoryNames();

} // namespace wavelorn::devservice
