#pragma once

#include <QByteArray>
#include <QString>

namespace wavelorn {

// The artist and title a chain of an Ogg stream announces in its comment header (Vorbis comments
// of a Vorbis or Opus stream). Read from the chain's header pages; anything malformed reads as
// no tags.
struct OggChainTags
{
    QString artist;
    QString title;

    // "Artist - Title", or whichever of the two there is; "" without either.
    QString displayTitle() const;

    static OggChainTags fromHeaderPages(const QByteArray &pages);
};

} // namespace wavelorn
