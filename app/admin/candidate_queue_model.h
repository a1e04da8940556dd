/*
 * Declares the model behind the queue screen, which QML drives through invokable methods and reads
 * through properties and a row model. A call usually names a candidate by fid, the work is done
 * directly or in a coroutine, and changed() or a more specific signal carries the result back. The
 * one changed() signal serves the properties other than the constant rows, so their bindings are
 * evaluated again together. Loaded candidates live in m_state, while cursor, selection and card
 * state are kept beside it.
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

// The candidate queue ("FCC wikidata"): the filter, the search, the cursor the keys move, the
// selection, and every action on one candidate or on the selection. Dialogs are asked for by
// signal; the screen answers by calling the action with what the administrator typed.
class CandidateQueueModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(wavelorn::AdminRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString statusFilter READ statusFilter NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(int cursor READ cursor NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool bulkRunning READ bulkRunning NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Each {status, label}
    Q_PROPERTY(QVariantList filters READ filters NOTIFY changed)
public:
    // The size of the zone at the end of the loaded rows in which the cursor asks for the next
    // page.
    static constexpr int nearEnd = 5;

    explicit CandidateQueueModel(QObject *parent = nullptr);

    AdminRowsModel *rows() const { return m_rows; }
    QString statusFilter() const { return m_key.status; }
    QString searchText() const { return m_key.search; }
    int cursor() const { return m_cursor; }
    int selectedCount() const { return int(m_selection.size()); }
    bool bulkRunning() const { return m_bulkRunning; }
    bool loading() const { return m_state.isLoading; }
    bool loadingMore() const { return m_state.isLoadingMore; }
    QString errorText() const { return m_state.errorMessage(); }
    QVariantList filters() const;
    // Refers to the live list, whose contents change with the next queue update.
    const QList<StationCandidate> &items() const { return m_state.items; }

    // A key typed while the search field does not have focus; true when it was one of ours.
    Q_INVOKABLE bool handleKey(const QString &text);
    Q_INVOKABLE void moveCursor(int delta);
    Q_INVOKABLE void setCursor(int index);
    Q_INVOKABLE void chooseFilter(const QString &status);
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();

    Q_INVOKABLE void toggleSelected(qint64 fid);
    Q_INVOKABLE void selectAllLoaded();
    Q_INVOKABLE void clearSelection();

    // Start an action; those that ask first emit their request.
    Q_INVOKABLE void requestAdd(qint64 fid);
    Q_INVOKABLE void add(qint64 fid);
    Q_INVOKABLE void resolve(qint64 fid);
    Q_INVOKABLE void requestReject(qint64 fid);
    Q_INVOKABLE void reject(qint64 fid, const QString &notes);
    Q_INVOKABLE void requestStream(qint64 fid);
    Q_INVOKABLE void setStream(qint64 fid, const QString &url);
    Q_INVOKABLE void requestWebsite(qint64 fid);
    // Empty text clears an existing override and is ignored when there is none.
    Q_INVOKABLE void setWebsite(qint64 fid, const QString &url);
    Q_INVOKABLE void editStation(qint64 fid);
    Q_INVOKABLE void viewStation(qint64 fid);
    Q_INVOKABLE void listen(qint64 fid);
    Q_INVOKABLE void toggleHistory(qint64 fid);
    Q_INVOKABLE void copyHistory(qint64 fid);

    Q_INVOKABLE void requestBulkAdd();
    Q_INVOKABLE void requestBulkReject();
    // Works on the whole selection at the time of the call, with the notes trimmed. The closing
    // summary words "promote" as added and other actions as rejected.
    Q_INVOKABLE void bulk(const QString &action, const QString &notes);

Q_SIGNALS:
    void changed();
    void notice(const QString &text, int durationMs);
    void scrollToRequested(int index);
    void focusSearchRequested();
    // Dialogs: title, text and the confirming button's label where they vary.
    void confirmAddRequested(qint64 fid, const QString &title, const QString &text);
    // The kind tells the screen which action to call with the answer: "reject", "stream",
    // "website" or "bulkReject". The last concerns the selection, so its fid is 0. The text is the
    // field's initial content.
    void promptRequested(const QString &kind, qint64 fid, const QString &title, const QString &label,
                         const QString &text, const QString &confirm);
    void confirmBulkAddRequested(const QString &title, const QString &text);
    void editStationRequested(const QString &uuid);
    // The variant holds a RadioStation.
    void stationOpened(const QVariant &station);

protected:
    void bind(Registry &registry) override;

private:
    // What the screen knows about one candidate beyond its record. It is kept by fid, so it
    // survives queue updates and changes of filter.
    struct Card
    {
        bool busy = false;
        bool resolving = false;
        bool historyShown = false;
        // Unset until a log has loaded, which is different from a loaded log without entries; a
        // failed load unsets it again.
        std::optional<QList<CandidateLogEntry>> history;
        QString historyError;
    };

    // Points into m_state.items, or is null when the fid is not loaded. A queue update can
    // invalidate the pointer, so copy what is needed before a co_await.
    const StationCandidate *find(qint64 fid) const;
    const StationCandidate *current() const;
    void follow();
    void updateRows();
    void resetCursor();
    QCoro::Task<> act(qint64 fid, QString verb, std::function<QCoro::Task<StationCandidate>(AdminApi &)> call,
                      bool withDetail, bool clearedWebsite = false);
    QCoro::Task<> loadHistory(qint64 fid);
    QCoro::Task<> runBulk(QString action, QList<qint64> fids, QString notes);
    QCoro::Task<> playCandidate(StationCandidate candidate);
    QCoro::Task<> openStation(QString uuid);
    bool isPlaying(const StationCandidate &candidate) const;

    AdminRowsModel *m_rows;
    // The first subscription uses this key unless it is changed before bind().
    CandidateQueueKey m_key{QStringLiteral("resolved"), QString()};
    // An index into the loaded items, or 0 when there are none.
    int m_cursor = 0;
    QSet<qint64> m_selection;
    // Fids for which playback was requested; neither a change of filter nor refresh() clears them.
    QSet<qint64> m_listened;
    QHash<qint64, Card> m_cards;
    bool m_bulkRunning = false;
    PagedState<StationCandidate> m_state;
    QList<CandidateStat> m_stats;
    bool m_statsKnown = false;
    Subscription m_queueSubscription;
    std::vector<Subscription> m_subscriptions;
    // The model holds the only strong reference. Coroutines keep weak ones, which expire when the
    // model is destroyed; a strong copy held elsewhere would defeat that check.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wavelorn
