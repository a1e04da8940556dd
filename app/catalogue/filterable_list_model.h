#pragma once

#include <QSortFilterProxyModel>

namespace wavelorn {

// A short list with a local text filter, for QML: keeps the source rows whose label (the
// labelRole, by its role name) contains the filter text, trimmed and ignoring case, in the
// source's order. showsFilter tells the view whether to offer the field at all.
class FilterableListModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(QByteArray labelRole READ labelRole WRITE setLabelRole NOTIFY labelRoleChanged)
    Q_PROPERTY(int threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(bool showsFilter READ showsFilter NOTIFY showsFilterChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit FilterableListModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    QByteArray labelRole() const { return m_labelRole; }
    void setLabelRole(const QByteArray &roleName);
    int threshold() const { return m_threshold; }
    void setThreshold(int threshold);
    // Decided by the whole list, not by what the filter keeps.
    bool showsFilter() const { return m_showsFilter; }
    int count() const { return rowCount(); }

    // Empties the field and the filter (the field's clear button).
    Q_INVOKABLE void clearFilter() { setFilterText(QString()); }

Q_SIGNALS:
    void filterTextChanged();
    void labelRoleChanged();
    void thresholdChanged();
    void showsFilterChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void updateShowsFilter();
    void updateCount();
    int resolvedLabelRole() const;

    QString m_filterText;
    QString m_filter; // normalized
    QByteArray m_labelRole;
    int m_threshold;
    bool m_showsFilter = false;
    int m_lastCount = 0;
};

} // namespace wavelorn
