#pragma once

#include "catalogue/catalogue_records.h"
#include "catalogue/place_ref.h"
#include "core/qml_registry.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <optional>

namespace wavelorn {

// The child rows of one level of the place tree, as the filter keeps them.
class PlaceChildListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { KeyRole = Qt::UserRole + 1, NameRole, SubtitleRole, CountRole, IsRegionRole, ExpandedRole, PlaceRole,
                OmitRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_children.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    void setChildren(const PlaceRef &parent, const QStringList &levelTrail, const QList<PlaceChild> &children);
    void setExpanded(const std::optional<QString> &key);

Q_SIGNALS:
    void countChanged();

private:
    PlaceRef m_parent;
    QStringList m_levelTrail;
    QList<PlaceChild> m_children;
    std::optional<QString> m_expanded;
};

// One level of the place tree (a country, or a region inside it when `nested`): which body it
// shows, its rows with the one expanded child, the filter, and the pages its rows open.
class PlaceLevelModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(wavelorn::PlaceRef place READ place WRITE setPlace NOTIFY inputChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputChanged)
    Q_PROPERTY(QStringList trail READ trail WRITE setTrail NOTIFY inputChanged)
    // A region inside a tree: its own collection's subtitle is the enclosing trail.
    Q_PROPERTY(bool nested READ nested WRITE setNested NOTIFY inputChanged)

    Q_PROPERTY(wavelorn::PlaceLevelModel::Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(int stationcount READ stationcount NOTIFY changed)
    Q_PROPERTY(QString allStationsLabel READ allStationsLabel NOTIFY changed)
    // StationCollectionScreen properties of the "All stations" row and of the flat body.
    Q_PROPERTY(QVariantMap allStations READ allStations NOTIFY changed)
    Q_PROPERTY(QVariantMap flat READ flat NOTIFY changed)

    Q_PROPERTY(wavelorn::PlaceChildListModel *children READ children CONSTANT)
    Q_PROPERTY(bool showsFilter READ showsFilter NOTIFY changed)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(QString expandedKey READ expandedKey NOTIFY expandedChanged)

    Q_PROPERTY(bool showsOther READ showsOther NOTIFY changed)
    Q_PROPERTY(QString otherHeading READ otherHeading NOTIFY changed)
    Q_PROPERTY(int otherCount READ otherCount NOTIFY changed)
    Q_PROPERTY(wavelorn::PlaceRef otherPlace READ otherPlace NOTIFY changed)
    // The names this level's inline lists leave out of their place labels.
    Q_PROPERTY(QStringList levelTrail READ levelTrail NOTIFY changed)
public:
    // Loading, the error, the tree of children, or flat (the stations of the place itself).
    enum class Body { Loading, Error, Tree, Flat };
    Q_ENUM(Body)

    explicit PlaceLevelModel(QObject *parent = nullptr);

    PlaceRef place() const { return m_place; }
    void setPlace(const PlaceRef &place);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QStringList trail() const { return m_trail; }
    void setTrail(const QStringList &trail);
    bool nested() const { return m_nested; }
    void setNested(bool nested);

    Body body() const;
    QString errorText() const { return m_error; }
    QString name() const;
    QString screenTitle() const;
    QString subtitle() const;
    int stationcount() const { return m_node ? m_node->stationcount : 0; }
    QString allStationsLabel() const;
    QVariantMap allStations() const;
    QVariantMap flat() const;

    PlaceChildListModel *children() const { return m_children; }
    bool showsFilter() const;
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    QString expandedKey() const { return m_expanded.value_or(QString()); }
    // Expands this child and collapses any other; collapses it when it was expanded.
    Q_INVOKABLE void toggle(const QString &key);

    bool showsOther() const;
    QString otherHeading() const;
    int otherCount() const { return m_node ? m_node->other : 0; }
    PlaceRef otherPlace() const;
    QStringList levelTrail() const { return QStringList{name()} + m_trail; }

    // Shows this node as if the provider had delivered it (tests, and the provider's data).
    void setNode(const PlaceNode &node);

Q_SIGNALS:
    void inputChanged();
    void changed();
    void filterTextChanged();
    void expandedChanged();

protected:
    void bind(Registry &registry) override;

private:
    void listen();
    void refreshChildren();
    static QVariantMap collection(const QString &title, const QString &subtitle, const QStringList &omit,
                                  const PlaceRef &place);

    PlaceRef m_place;
    QString m_title;
    QStringList m_trail;
    bool m_nested = false;
    bool m_loading = true;
    QString m_error;
    std::optional<PlaceNode> m_node;
    QString m_filterText;
    std::optional<QString> m_expanded;
    PlaceChildListModel *m_children;
    Subscription m_subscription;
};

} // namespace wavelorn
