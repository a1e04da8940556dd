// The status check and the JSON list decoder on arbitrary service replies: they may raise the
// app's errors, never crash or raise anything else.
#include "api/api_base.h"

#include <cstdint>
#include <cstdlib>

using namespace wavelorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    HttpResponse response;
    response.status = 100 + (data[0] << 8 | data[1]) % 500;
    response.body = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    try {
        ApiBase::check(response, true);
        const auto items = ApiBase::decodeList(response, [](const QJsonObject &o) {
            return o.value(QLatin1String("name")).toString().size() + o.value(QLatin1String("bitrate")).toInt();
        });
        (void)items;
    } catch (const AppError &) {
    } catch (...) {
        std::abort();
    }
    return 0;
}
