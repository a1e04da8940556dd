/*
 * Turns a station into editable texts and back. of() fills the form, typing or discovery changes
 * it, and newStation() or applyTo() builds the station to store. Both builders go through
 * changes(), so trimming and bitrate parsing sit in one place while the form keeps the text as
 * typed.
 */
#include "mystations/station_edit_form.h"

namespace wavelorn {

StationEditForm StationEditForm::of(const RadioStation &station)
{
    StationEditForm form;
    form.website = station.homepage;
    form.name = station.name;
    form.streamUrl = station.url;
    form.favicon = station.favicon;
    form.tags = station.tags;
    form.description = station.description;
    form.country = station.country;
    form.countryCode = station.countrycode;
    form.codec = station.codec;
    form.bitrate = station.bitrate > 0 ? QString::number(station.bitrate) : QString();
    return form;
}

int StationEditForm::bitrateValue() const
{
    bool ok = false;
    // toInt() takes the whole text or nothing: " 128 " gives 128, while "128 kbps" and "" give 0.
    const int value = bitrate.trimmed().toInt(&ok);
    return ok ? value : 0;
}

RadioStation::Changes StationEditForm::changes() const
{
    RadioStation::Changes changes;
    changes.name = name.trimmed();
    changes.url = streamUrl.trimmed();
    changes.favicon = favicon.trimmed();
    changes.homepage = website.trimmed();
    changes.country = country.trimmed();
    changes.countrycode = countryCode.trimmed();
    changes.tags = tags.trimmed();
    changes.codec = codec.trimmed();
    changes.bitrate = bitrateValue();
    changes.description = description.trimmed();
    return changes;
}

RadioStation StationEditForm::newStation(const QString &stationuuid) const
{
    RadioStation station;
    station.stationuuid = stationuuid;
    return station.copyWith(changes());
}

RadioStation StationEditForm::applyTo(const RadioStation &station) const
{
    RadioStation::Changes edit = changes();
    // changes() leaves url_resolved alone, so without this line an edited station would keep the
    // resolved address of its former stream.
    edit.url_resolved = edit.url;
    return station.copyWith(edit);
}

void StationEditForm::applyMetadata(const StreamDiscoveryResult &result)
{
    // A field holding only spaces counts as empty here, just as it does for nameMissing().
    if (!result.name.isEmpty() && name.trimmed().isEmpty())
        name = result.name;
    if (!result.favicon.isEmpty() && favicon.trimmed().isEmpty())
        favicon = result.favicon;
}

void StationEditForm::applyCandidate(const StreamCandidate &candidate)
{
    // Unlike the metadata, a chosen stream overwrites what was typed, but an unknown part leaves
    // its field alone.
    if (!candidate.url.isEmpty())
        streamUrl = candidate.url;
    if (!candidate.codec.isEmpty())
        codec = candidate.codec;
    if (candidate.bitrate > 0)
        bitrate = QString::number(candidate.bitrate);
}

} // namespace wavelorn
