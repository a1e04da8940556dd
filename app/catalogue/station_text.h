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
public:
    using QObject::QObject;

    // With an omit list the place label without those names; without one the country.
    Q_INVOKABLE static QString rowSubtitle(const wavelorn::RadioStation &station, const QStringList &omit,
                                           bool hasOmit);
    // "{bitrate} kbps · {codec}", each part only when known; "" when neither is.
    Q_INVOKABLE static QString technicalLine(const wavelorn::RadioStation &station);
    Q_INVOKABLE static QString tagTooltip(const QString &tag);
    Q_INVOKABLE static QString allStationsLabel(const QString &name);

    // The last row of a paged list: "retry" after a failed further page, "progress" while more
    // may come, else "end" (the trailing rows).
    Q_INVOKABLE static QString pagedFooter(int count, bool hasError, bool atEnd, bool loadingMore);
    // The centred text of a paged list without rows: the empty text, or the failure. Empty when
    // there are rows or the caller has leading or trailing rows.
    Q_INVOKABLE static QString pagedEmptyText(int count, bool loading, const QString &errorText,
                                              const QString &emptyText, bool hasOwnRows = false);
    // The end of stations listed inside the place tree: "error" after a failed fetch, "progress"
    // while more load, "more" (a "Show more" button) while more exist, else "none".
    Q_INVOKABLE static QString inlineFooter(bool loading, bool hasError, bool loadingMore, bool atEnd);
    // The list asks for its next page once the view is within this distance of the end.
    static constexpr double loadMoreDistance = 400;
    Q_INVOKABLE static bool nearEnd(double position, double viewHeight, double contentHeight);
    // "Error: {error}"
    Q_INVOKABLE static QString errorLine(const QString &error);
};

} // namespace wavelorn
