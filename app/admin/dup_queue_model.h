/*
 * Declares the state and actions behind the duplicate queue screen, for QML to bind to. One paged
 * state supplies the groups, the loading flag and the error text, while the filters and the search
 * together form the key that picks a queue. Edits to a group that have not been sent live apart
 * from the fetched data, in a card found by the group's id. The invokable methods take plain ids
 * and strings, and the requests run as coroutines, so results reach the view later through the
 * signals.
 */
#pragma once

#include "admin/admin_providers.h"
#include "admin/admin_rows_model.h"
#include "core/qml_registry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QQmlEngine>
#include <QSet>

#include <memory>
#include <vector>

namespace wavelorn {

// The duplicate queue: class and status filters, the search, the cursor, and per group the
// chosen canonical, the excluded members, the compared metadata, and confirm, reject and undo.
class DupQueueModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(wavelorn::AdminRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString classFilter READ classFilter NOTIFY changed)
    Q_PROPERTY(QString statusFilter READ statusFilter NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(int cursor READ cursor NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Each {klass, label}
    Q_PROPERTY(QVariantList classes READ classes NOTIFY changed)
    Q_PROPERTY(QStringList statuses READ statuses CONSTANT)
public:
    static constexpr int nearEnd = 5;
    explicit DupQueueModel(QObject *parent = nullptr);

    AdminRowsModel *rows() const { return m_rows; }
    // The three filter getters read one key object, so class, status and search stay together as
    // the identity of the queue shown.
    QString classFilter() const { return m_key.klass; }
    QString statusFilter() const { return m_key.status; }
    QString searchText() const { return m_key.search; }
    int cursor() const { return m_cursor; }
    bool loading() const { return m_state.isLoading; }
    QString errorText() const { return m_state.errorMessage(); }
    QVariantList classes() const;
    QStringList statuses() const;
    // This refers into m_state, so a caller must not keep the reference, or pointers to its
    // groups, across a change of state.
    const QList<DupGroup> &items() const { return m_state.items; }
    // The canonical a confirm would keep, and how many members it would merge.
    QString canonicalOf(const DupGroup &group) const;
    int mergeCount(const DupGroup &group) const;

    Q_INVOKABLE bool handleKey(const QString &text);
    Q_INVOKABLE void moveCursor(int delta);
    Q_INVOKABLE void setCursor(int index);
    Q_INVOKABLE void chooseClass(const QString &klass);
    Q_INVOKABLE void chooseStatus(const QString &status);
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();

    Q_INVOKABLE void chooseCanonical(qint64 id, const QString &uuid);
    Q_INVOKABLE void toggleExcluded(qint64 id, const QString &uuid);
    Q_INVOKABLE void confirm(qint64 id);
    Q_INVOKABLE void requestReject(qint64 id);
    Q_INVOKABLE void reject(qint64 id, const QString &notes);
    Q_INVOKABLE void undo(qint64 id);
    Q_INVOKABLE void toggleMetadata(qint64 id);
    Q_INVOKABLE void adopt(qint64 id, const QString &field, const QString &fromUuid);
    Q_INVOKABLE void listen(const QString &uuid);
    Q_INVOKABLE void openStation(const QString &uuid);

Q_SIGNALS:
    // Nearly every property shares this signal, so one emission makes QML read them all again. The
    // rows and statuses properties are constant and do not depend on it.
    void changed();
    void notice(const QString &text, int durationMs);
    void scrollToRequested(int index);
    void focusSearchRequested();
    void rejectPromptRequested(qint64 id, const QString &title);
    void stationOpened(const QVariant &station);

protected:
    void bind(Registry &registry) override;

private:
    struct Card
    {
        // Unset means no canonical was picked by hand, which an empty string could not tell apart
        // from a picked value.
        std::optional<QString> canonical;
        QSet<QString> excluded;
        bool busy = false;
        bool metadataShown = false;
        // Unset differs from an empty list: the first has no metadata held, the second holds a
        // result without entries.
        std::optional<QList<QJsonObject>> metadata;
        QString metadataError;
    };

    const DupGroup *find(qint64 id) const;
    void follow();
    void updateRows();
    QVariantList metadataRows(const DupGroup &group, const Card &card) const;
    // The coroutines take their strings and the callable by value, because a reference to a
    // caller's argument could be gone by the time a suspended coroutine resumes.
    QCoro::Task<> act(qint64 id, QString verb, std::function<QCoro::Task<DupGroup>(AdminApi &)> call);
    QCoro::Task<> loadMetadata(qint64 id);
    QCoro::Task<> runAdopt(qint64 id, QString canonical, QString field, QString from);
    QCoro::Task<> fetchStation(QString uuid, bool play);
    bool isPlaying(const QString &uuid) const;

    AdminRowsModel *m_rows;
    DupQueueKey m_key{QStringLiteral("exact_url_named"), QStringLiteral("pending"), QString()};
    int m_cursor = 0;
    QHash<qint64, Card> m_cards;
    PagedState<DupGroup> m_state;
    QList<DupStat> m_stats;
    Subscription m_queueSubscription;
    std::vector<Subscription> m_subscriptions;
    // A weak pointer made from this expires with the model, as long as nobody keeps a strong copy,
    // so a resumed coroutine can find out whether it may still use the members.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wavelorn
