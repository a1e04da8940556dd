// Station and place records from arbitrary service replies: decoding may raise the app's errors,
// never crash or raise anything else, and what decodes survives toJson/fromJson unchanged.
#include "api/api_base.h"
#include "catalogue/catalogue_records.h"
#include "catalogue/radio_station.h"

#include <cstdint>
#include <cstdlib>

using namespace wavelorn;

namespace {

// Decodes, encodes and decodes again. An object that is no station returns quietly, so the
// caller's loop goes on to the next element and its later decoders still run.
void roundTrip(const QJsonObject &object)
{
    RadioStation station;
    try {
        station = RadioStation::fromJson(object);
    } catch (const FormatError &) {
        return;
    }
    if (!RadioStation::fromJson(station.toJson()).identical(station))
        std::abort();
    (void)station.placeLabel();
    (void)station.tagList();
    (void)station.playUrl();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    HttpResponse response;
    // The status is fixed, so the body is the only thing that varies between inputs.
    response.status = 200;
    response.body = body;
    try {
        const auto stations = ApiBase::decodeList(response, &RadioStation::fromJson);
        (void)stations;
    } catch (const AppError &) {
    } catch (...) {
        std::abort();
    }
    // Each reading of the body has its own try block: a body that is an object may be refused as
    // an array and must still reach the object decoders below.
    try {
        const QJsonArray array = ApiBase::parseArray(body);
        for (const QJsonValue &value : array)
            if (value.isObject())
                roundTrip(value.toObject());
    } catch (const AppError &) {
    } catch (...) {
        std::abort();
    }
    try {
        const QJsonObject object = ApiBase::parseObject(body);
        roundTrip(object);
        // The same object is tried as a place whether or not it decoded as a station, since
        // roundTrip swallows the format error of the first decode.
        const PlaceNode node = PlaceNode::fromJson(object);
        if (!(PlaceNode::fromJson(node.toJson()) == node))
            std::abort();
        (void)RadioCountry::fromJson(object);
        (void)RadioTag::fromJson(object);
    } catch (const AppError &) {
    } catch (...) {
        std::abort();
    }
    return 0;
}
