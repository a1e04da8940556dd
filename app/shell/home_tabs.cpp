/*
 * Plain functions without state that filter the configured tabs, name them and work out index
 * changes, so the caller keeps the list and the selection.
 */
#include "shell/home_tabs.h"

#include <QCoreApplication>

namespace wavelorn::HomeTabs {

QStringList ids(const NavConfig &nav, bool recordingsFlag)
{
    QStringList tabs;
    for (const QString &id : nav.homeTabs) {
        if (id == QLatin1String("recordings") && !recordingsFlag)
            continue;
        tabs << id;
    }
    return tabs;
}

QString label(const QString &id)
{
    if (id == QLatin1String("browse"))
        return QCoreApplication::translate("HomeScreen", "Browse");
    if (id == QLatin1String("myStations"))
        return QCoreApplication::translate("HomeScreen", "My Stations");
    return QCoreApplication::translate("HomeScreen", "Recordings");
}

int indexAfterCountChange(int current, int newCount)
{
    if (newCount <= 0)
        return 0;
    // With two tabs left, index 1 stays 1, while index 2 or -1 becomes 1.
    return current >= 0 && current < newCount ? current : newCount - 1;
}

int myStationsMoveTarget(const QStringList &ids, int currentIndex, bool authenticated)
{
    const int target = int(ids.indexOf(QStringLiteral("myStations")));
    // Requiring a target above 0 rules out both a missing tab (-1) and one that is already first
    // (0).
    return authenticated && currentIndex == 0 && target > 0 ? target : -1;
}

} // namespace wavelorn::HomeTabs
