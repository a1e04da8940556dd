/*
 * Forwards to the speaker's own ContentDirectory, so no second service object exists here.
 */
#include "music_library.h"

#include "koru.h"

namespace koru {

ContentDirectory &MusicLibrary::contentDirectory() const
{
    return m_koru.contentDirectory();
}

} // namespace koru
