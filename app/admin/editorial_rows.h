#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace wavelorn::editorial {

struct ListInfo
{
    QString key;
    QString label;
    QString subtitle;
    QString explanation;
};
const QList<ListInfo> &lists();
ListInfo info(const QString &key);

// "name, url, +2 tags, hidden" for an override row; "notes only" when nothing else is set.
QString overrideSummary(const QJsonObject &override);
// A row of a list (or of the search, list ""), ready to display.
QVariantMap row(const QString &list, const QJsonObject &station);

} // namespace wavelorn::editorial
