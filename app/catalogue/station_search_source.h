#pragma once

#include "catalogue/station_list_source.h"

namespace wavelorn {

// The station search results of the home screen's search text: no list while the text is
// empty, else the paged results for it.
class StationSearchSource : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY queryChanged)
    Q_PROPERTY(wavelorn::StationListModel *model READ model NOTIFY modelChanged)
public:
    explicit StationSearchSource(QObject *parent = nullptr);

    QString query() const { return m_query; }
    bool hasQuery() const { return !m_query.isEmpty(); }
    StationListModel *model() const { return m_list->model(); }

Q_SIGNALS:
    void queryChanged();
    void modelChanged();

protected:
    void bind(Registry &registry) override;

private:
    QString m_query;
    StationListSource *m_list;
    Subscription m_subscription;
};

} // namespace wavelorn
