// Fault decoding on arbitrary 500 bodies: it always throws, and only the two fault exceptions.
// A UPnP fault's message is the table's text for a listed code, else the speaker's description.
#include "exceptions.h"
#include "service.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        koru::Service::handleUpnpError(reply);
    } catch (const koru::KoruUPnPException &e) {
        const auto &table = koru::Service::upnpErrors();
        const QString expected = table.value(e.errorCode(), e.errorDescription());
        if (e.message() != expected)
            std::abort();
        return 0;
    } catch (const koru::UnknownKoruException &e) {
        if (e.reply() != reply)
            std::abort();
        return 0;
    }
    std::abort(); // returned without throwing
}
