#pragma once

#include "catalogue/catalogue_records.h"
#include "catalogue/filterable_list_model.h"
#include "core/qml_registry.h"

#include <QAbstractListModel>
#include <QQmlEngine>

namespace wavelorn {

// Rows of a name and a station count (a country or a tag). code is the country code, if any.
class NamedCountModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { NameRole = Qt::UserRole + 1, CodeRole, CountRole };
    struct Row
    {
        QString name;
        QString code;
        int stationcount = 0;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

struct FilterableListModelForeign
{
    Q_GADGET
    QML_FOREIGN(wavelorn::FilterableListModel)
    QML_ANONYMOUS
};

// The countries or the tags of the browse tabs (`kind`: "countries" or "tags"), filterable,
// with what a tap on a row opens.
class NamedCountSource : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(wavelorn::FilterableListModel *model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    static constexpr int filterThreshold = 40;

    explicit NamedCountSource(QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    FilterableListModel *model() const { return m_filter; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }

    // Only what can be listed: countries and tags with stations, tags with a name.
    static QList<NamedCountModel::Row> rowsOf(const QList<RadioCountry> &countries);
    static QList<NamedCountModel::Row> rowsOf(const QList<RadioTag> &tags);
    // The page a row opens and its properties ({page, properties}).
    static QVariantMap targetFor(const QString &kind, const NamedCountModel::Row &row);
    // For a row of the filtered model.
    Q_INVOKABLE QVariantMap targetAt(int filteredRow) const;

Q_SIGNALS:
    void kindChanged();
    void changed();

protected:
    void bind(Registry &registry) override;

private:
    template<typename T>
    void apply(const AsyncValue<QList<T>> &next);

    QString m_kind;
    NamedCountModel *m_rows;
    FilterableListModel *m_filter;
    bool m_loading = true;
    QString m_error;
    Subscription m_subscription;
};

} // namespace wavelorn
