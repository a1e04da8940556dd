/*
 * Builds the display texts of station rows and decides which footer or placeholder a paged list
 * shows. The functions keep no state: the result follows from the arguments alone, apart from
 * translation. In the choosers the order of the tests is the priority.
 */
#include "catalogue/station_text.h"

#include <algorithm>

namespace wavelorn {

// The flag tells an empty omit list from none: the first gives the full place label, the second
// just the country.
QString StationText::rowSubtitle(const RadioStation &station, const QStringList &omit, bool hasOmit)
{
    return hasOmit ? station.placeLabelOmitting(omit) : station.country;
}

QString StationText::technicalLine(const RadioStation &station)
{
    // A bitrate of 0 counts as unknown; 128 with codec "MP3" gives "128 kbps · MP3".
    QStringList parts;
    if (station.bitrate > 0)
        parts << tr("%1 kbps").arg(station.bitrate);
    if (!station.codec.isEmpty())
        parts << station.codec;
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString StationText::tagTooltip(const QString &tag)
{
    return tr("Stations tagged \"%1\"").arg(tag);
}

QString StationText::allStationsLabel(const QString &name)
{
    return tr("All stations in %1").arg(name);
}

StationText::PagedFooter StationText::pagedFooter(int count, bool hasError, bool atEnd, bool loadingMore)
{
    // A failure with no rows is not retried from here; pagedEmptyText() shows its message instead.
    if (hasError && count > 0)
        return PagedFooter::Retry;
    if (!atEnd || loadingMore)
        return PagedFooter::Progress;
    return PagedFooter::End;
}

QString StationText::pagedEmptyText(int count, bool loading, const QString &errorText, const QString &emptyText,
                                    bool hasOwnRows)
{
    if (loading || count > 0 || hasOwnRows)
        return {};
    return errorText.isEmpty() ? emptyText : errorLine(errorText);
}

// Loading hides everything else, and an error outranks both progress and the offer of more.
StationText::InlineFooter StationText::inlineFooter(bool loading, bool hasError, bool loadingMore, bool atEnd)
{
    if (loading)
        return InlineFooter::None;
    if (hasError)
        return InlineFooter::Error;
    if (loadingMore)
        return InlineFooter::Progress;
    return atEnd ? InlineFooter::None : InlineFooter::More;
}

bool StationText::nearEnd(double position, double viewHeight, double contentHeight)
{
    // With content 2000 high and a view of 800 the furthest scroll is 1200, so this turns true at
    // 800. Content shorter than the view clamps to 0 and is near its end at once.
    const double maxScroll = std::max(0.0, contentHeight - viewHeight);
    return position >= maxScroll - loadMoreDistance;
}

QString StationText::errorLine(const QString &error)
{
    return tr("Error: %1").arg(error);
}

QString StationText::rowName(const RadioStation &station, const QString &subtitle)
{
    QStringList parts{station.name};
    if (!subtitle.isEmpty())
        parts << subtitle;
    if (station.isOwn())
        parts << tr("Your station");
    return parts.join(QStringLiteral(", "));
}

QString StationText::countRowName(const QString &name, const QString &subtitle, int stationCount)
{
    QStringList parts{name};
    if (!subtitle.isEmpty())
        parts << subtitle;
    // Only exactly 1 takes the singular, so zero reads "0 stations".
    parts << (stationCount == 1 ? tr("1 station") : tr("%1 stations").arg(stationCount));
    return parts.join(QStringLiteral(", "));
}

} // namespace wavelorn
