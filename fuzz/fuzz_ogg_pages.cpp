// The Ogg page splitter and the chain tag reader on arbitrary stream bytes, cut into chunks at
// sizes the input itself chooses. Whatever arrives: every page that comes out is one whole page
// as the input holds it, the bytes held back stay bounded, and the tags read without a crash.
#include "recording/ogg_chain_tags.h"
#include "recording/ogg_page_splitter.h"

#include <cstdint>
#include <cstdlib>

using namespace wavelorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const qsizetype step = 1 + data[0] * 17;
    OggPageSplitter splitter;
    for (qsizetype at = 0; at < stream.size(); at += step) {
        for (const OggPageSplitter::Page &page : splitter.add(QByteArrayView(stream).sliced(at, std::min(step, stream.size() - at)))) {
            if (!page.bytes.startsWith("OggS") || page.bytes.size() < 27 || page.bytes.size() > OggPageSplitter::maximumPageSize
                || !stream.contains(page.bytes))
                std::abort();
        }
        if (splitter.pendingBytes() > OggPageSplitter::maximumPageSize + step)
            std::abort();
        if (splitter.headerBytes().size() > OggPageSplitter::maximumHeaderSize)
            std::abort();
    }
    (void)OggChainTags::fromHeaderPages(splitter.headerBytes()).displayTitle();
    (void)OggChainTags::fromHeaderPages(stream).displayTitle();
    return 0;
}
