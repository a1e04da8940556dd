#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace wavelorn {

struct OverviewLine
{
    QString label;
    QString value;
    QString detail;
    QString route; // "" when the line does not open anything
    bool indented = false;
    QVariantMap toVariant() const;
};

struct OverviewCard
{
    QString title;
    QString route;
    QList<OverviewLine> lines;
    QVariantMap toVariant() const;
};

// The admin home's four cards from the service's overview object, ready to display.
QList<OverviewCard> overviewCards(const QJsonObject &overview, const QDateTime &now);
// "snapshot {time}" below the cards.
QString overviewSnapshot(const QJsonObject &overview, const QDateTime &now);

} // namespace wavelorn
