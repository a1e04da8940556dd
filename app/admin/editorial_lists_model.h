/*
 * Declares the model for browsing the editorial lists, searching stations and moving users'
 * stations in and out of the catalog. List key and search text together decide which provider is
 * followed, and the paged state it delivers is the basis for the rows, the loading flag and the
 * messages. Public actions check and start the work, while private coroutines carry it through the
 * wait and report by signal.
 */
#pragma once

#include "admin/admin_providers.h"
#include "admin/admin_rows_model.h"
#include "core/qml_registry.h"

#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QSet>

#include <memory>

namespace wavelorn {

// The editorial lists screen: one of the five lists, or a search over every station from two
// characters on; promote and unpromote users' stations.
class EditorialListsModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(wavelorn::AdminRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString list READ list NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool helpShown READ helpShown WRITE setHelpShown NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Each {key, label}
    Q_PROPERTY(QVariantList lists READ lists CONSTANT)
public:
    explicit EditorialListsModel(QObject *parent = nullptr);

    AdminRowsModel *rows() const { return m_rows; }
    QString list() const { return m_list; }
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    // Spaces at the ends do not count: " a " has one character and leaves the list showing, "ab"
    // switches to the search.
    bool searching() const { return m_search.trimmed().size() >= 2; }
    bool helpShown() const { return m_helpShown; }
    void setHelpShown(bool shown);
    QString explanation() const;
    QString subtitle() const;
    bool loading() const { return m_state.isLoading; }
    QString emptyText() const;
    QString errorText() const { return m_state.errorMessage(); }
    QVariantList lists() const;

    Q_INVOKABLE void chooseList(const QString &list);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void promote(const QString &uuid);
    Q_INVOKABLE void unpromote(const QString &uuid);

Q_SIGNALS:
    void changed();
    void notice(const QString &text, int durationMs);
    // The promote notice with its "Edit" action.
    void promoted(const QString &text, const QString &uuid);

protected:
    void bind(Registry &registry) override;

private:
    const NotifierProvider<AdminStationList> &source() const;
    void follow();
    void updateRows();
    // The strings are copied into the coroutine, since the caller's references need not outlive
    // the first suspension.
    QCoro::Task<> runPromote(QString uuid, QString name);
    QCoro::Task<> runUnpromote(QString uuid);

    AdminRowsModel *m_rows;
    QString m_list = QStringLiteral("overrides");
    QString m_search;
    bool m_helpShown = true;
    // Holds the uuids with a promote or unpromote under way; both actions refuse a uuid found
    // here, so a second click starts no second request.
    QSet<QString> m_busy;
    PagedState<QJsonObject> m_state;
    Subscription m_subscription;
    // Coroutines keep only a weak pointer to this, which expires when the model is destroyed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wavelorn
