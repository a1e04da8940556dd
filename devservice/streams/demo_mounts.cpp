/*
 * Builds the fixed list of demo mounts and fills in each one's titles from a table, matching rows
 * to mounts by path.
 */
#include "streams/demo_mounts.h"

#include "catalogue/seed_data.h"

namespace wavelorn::devservice {

std::vector<DemoMount> demoMounts()
{
    // Stream names travel in HTTP headers: plain ASCII.
    std::vector<DemoMount> mounts{
        {"/melody.mp3", false, 128, Sound::Melody, "Wavelorn Demo: Melody", "Pop", "A synthesised melody", {}},
        {"/chimes.ogg", true, 112, Sound::Chimes, "Wavelorn Demo: Chimes", "Ambient", "Bells over a soft drone", {}},
        {"/surf.mp3", false, 96, Sound::Surf, "Wavelorn Demo: Surf", "Ambient", "Waves on a synthetic shore", {}},
    };
    // Rows keep their table order, and a row whose path matches no mount is dropped.
    for (const auto &row : readTable("demo_titles.tsv", 3)) {
        for (DemoMount &mount : mounts)
            if (mount.mount == row[0])
                mount.titles.push_back(row[1] + " - " + row[2]);
    }
    return mounts;
}

} // namespace wavelorn::devservice
