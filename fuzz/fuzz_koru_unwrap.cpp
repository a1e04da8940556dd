// SOAP reply decoding on arbitrary speaker replies: the bytes either decode to out-arguments or
// are refused as an unknown reply carrying exactly those bytes; nothing else escapes.
#include "exceptions.h"
#include "service.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const koru::Results results = koru::Service::unwrapArguments(reply);
        for (auto it = results.cbegin(); it != results.cend(); ++it)
            if (it.key().isEmpty())
                std::abort(); // every out-argument is an element with a name
    } catch (const koru::UnknownKoruException &e) {
        if (e.reply() != reply)
            std::abort();
    }
    return 0;
}
