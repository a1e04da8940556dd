/*
 * Holds the fixed category list; ids are places in it, from Arts at 1 to TV & Film at 19, so
 * inserting or reordering names changes existing ids.
 */
#include "podcasts/podcast_categories.h"

namespace wavelorn::devservice {

const std::vector<std::string> &podcastCategoryNames()
{
    static const std::vector<std::string> names{
        "Arts",      "Business",        "Comedy",       "Education",          "Fiction",       "Government",
        "Health & Fitness", "History",  "Kids & Family", "Leisure",           "Music",         "News",
        "Religion & Spirituality", "Science", "Society & Culture", "Sports", "Technology",   "True Crime",
        "TV & Film"};
    return names;
}

} // namespace wavelorn::devservice
