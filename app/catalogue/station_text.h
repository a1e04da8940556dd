#pragma once

#include "catalogue/radio_station.h"

#include <QObject>
#include <QQmlEngine>

namespace wavelorn {

// The texts and choices of station rows, the station header and paged lists, so that the
// screens only bind.
class StationText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
public:
    using QObject::QObject;

    // With an omit list the place label without those names; without one the country.
    Q_INVOKABLE static QString rowSubtitle(const wavelorn::RadioStation &station, const QStringList &omit,
                                           bool hasOmit);
    // "{bitrate} kbps · {codec}", each part only when known; "" when neither is.
    Q_INVOKABLE static QString technicalLine(const wavelorn::RadioStation &station);
    Q_INVOKABLE static QString tagTooltip(const QString &tag);
    Q_INVOKABLE static QString allStationsLabel(const QString &name);

    // The last row of a paged list: retry after a failed further page, progress while more may
    // come, else the end (the trailing rows).
    enum class PagedFooter { Progress, Retry, End };
    Q_ENUM(PagedFooter)
    Q_INVOKABLE static wavelorn::StationText::PagedFooter pagedFooter(int count, bool hasError, bool atEnd,
                                                                      bool loadingMore);
    // The centred text of a paged list without rows: the empty text, or the failure. Empty when
    // there are rows or the caller has leading or trailing rows.
    Q_INVOKABLE static QString pagedEmptyText(int count, bool loading, const QString &errorText,
                                              const QString &emptyText, bool hasOwnRows = false);
    // The end of stations listed inside the place tree: the error after a failed fetch, progress
    // while more load, a "Show more" button while more exist, else nothing.
    enum class InlineFooter { None, Error, Progress, More };
    Q_ENUM(InlineFooter)
    Q_INVOKABLE static wavelorn::StationText::InlineFooter inlineFooter(bool loading, bool hasError,
                                                                        bool loadingMore, bool atEnd);
    // The list asks for its next page once the view is within this distance of the end.
    static constexpr double loadMoreDistance = 400;
    Q_INVOKABLE static bool nearEnd(double position, double viewHeight, double contentHeight);
    // "Error: {error}"
    Q_INVOKABLE static QString errorLine(const QString &error);

    // What screen readers say for a station row: "{name}, {subtitle}", and that it is the
    // listener's own.
    Q_INVOKABLE static QString rowName(const wavelorn::RadioStation &station, const QString &subtitle);
    // A row of places or names with its station count: "{name}, {subtitle}, 12 stations".
    Q_INVOKABLE static QString countRowName(const QString &name, const QString &subtitle, int stationCount);
};

} // namespace wavelorn
