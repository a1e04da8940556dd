#pragma once

#include "config/nav_config.h"

#include <QStringList>

namespace wavelorn {

// The home screen's tab rules, apart from any view.
namespace HomeTabs {

// The configured home tabs in order; "recordings" only while its flag is on.
QStringList ids(const NavConfig &nav, bool recordingsFlag);
QString label(const QString &id);
// The selected index after the number of tabs changed: kept while valid, else the last tab.
int indexAfterCountChange(int current, int newCount);
// Where to move once a signed-in listener sits on the first tab; -1 for nowhere.
int myStationsMoveTarget(const QStringList &ids, int currentIndex, bool authenticated);

} // namespace HomeTabs

} // namespace wavelorn
