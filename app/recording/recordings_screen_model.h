#pragma once

#include "core/qml_registry.h"
#include "core/scheduler.h"
#include "recording/recording.h"
#include "recording/recording_rows_model.h"
#include "recording/recordings_api.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>

#include <memory>
#include <vector>
#include <optional>

namespace wavelorn {

// The recordings screen: the open folder or the search, sorting, selection, and every action
// on folders and recordings. Failures become one line of notice; nothing changes locally until
// the service has answered (the lists reload after every change).
class RecordingsScreenModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(wavelorn::RecordingsScreenModel::Body body READ body NOTIFY changed)
    // The centred text when no rows show; "" otherwise.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(wavelorn::RecordingRowsModel *rows READ rows CONSTANT)
    // The filter field and sort menu show once there is something to filter.
    Q_PROPERTY(bool showsTools READ showsTools NOTIFY changed)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(int sort READ sort WRITE setSort NOTIFY changed)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    // "" is the top level.
    Q_PROPERTY(QString currentFolder READ currentFolder NOTIFY changed)
    // [{id, name, last}], starting with the top level; empty at the top level.
    Q_PROPERTY(QVariantList breadcrumb READ breadcrumb NOTIFY changed)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY changed)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY changed)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY changed)
    // Whether recordings can be played here.
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
public:
    enum class Body { SignedOut, Progress, Error, List, Message };
    Q_ENUM(Body)

    static constexpr Duration searchDelay = std::chrono::milliseconds(300);
    static constexpr const char *sortPreferenceKey = "recordings.sort";

    explicit RecordingsScreenModel(QObject *parent = nullptr);
    ~RecordingsScreenModel() override;

    Body body() const;
    QString message() const;
    RecordingRowsModel *rows() const { return m_rows; }
    bool showsTools() const { return !m_all.isEmpty(); }
    QString filterText() const { return m_filter; }
    void setFilterText(const QString &text);
    bool searching() const { return !m_filter.trimmed().isEmpty(); }
    int sort() const { return int(m_sort); }
    void setSort(int sort);
    QStringList sortLabels() const;
    QString currentFolder() const { return m_folder.value_or(QString()); }
    QVariantList breadcrumb() const;
    bool selectionMode() const { return !m_selection.isEmpty(); }
    int selectionCount() const { return int(m_selection.size()); }
    QString waitingText() const;
    bool canPlay() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void enterFolder(const QString &folderId);
    // True when the screen went back within itself (a selection cleared, a folder up).
    Q_INVOKABLE bool goBack();
    Q_INVOKABLE void toggleSelection(const QString &recordingId);
    Q_INVOKABLE void clearSelection();
    // A tap on a recording row: toggles in selection mode, else plays or stops it.
    Q_INVOKABLE void activate(const QString &recordingId);

    Q_INVOKABLE QString parentOf(const QString &folderId) const;
    Q_INVOKABLE QString folderOf(const QString &recordingId) const;
    Q_INVOKABLE int folderRecordingCount(const QString &folderId) const;

    // purpose comes back with folderCreated, so that the one who asked can use the folder.
    Q_INVOKABLE void createFolder(const QString &name, const QString &parentId, const QString &purpose);
    Q_INVOKABLE void renameFolder(const QString &folderId, const QString &name);
    Q_INVOKABLE void moveFolder(const QString &folderId, const QString &parentId);
    Q_INVOKABLE void deleteFolder(const QString &folderId, bool deleteContents);
    Q_INVOKABLE void moveRecording(const QString &recordingId, const QString &folderId);
    Q_INVOKABLE void deleteRecording(const QString &recordingId);
    Q_INVOKABLE void bulkMove(const QString &folderId);
    Q_INVOKABLE void bulkTag(const QString &tag);
    Q_INVOKABLE void bulkDelete();

Q_SIGNALS:
    void changed();
    void notice(const QString &text);
    void folderCreated(const QString &purpose, const QString &folderId);

protected:
    void bind(Registry &registry) override;

private:
    void updateRows();
    void scheduleSearch();
    QCoro::Task<> runSearch(QString text);
    // Runs a change; a failure says the service's reason, or fallback when it gives none.
    QCoro::Task<> act(std::function<QCoro::Task<>()> change, QString fallback);
    void setFolder(const std::optional<QString> &folder);
    void runBulk(RecordingBulkChange change, QString done, QString fallback);

    RecordingRowsModel *m_rows;
    QList<Recording> m_all;
    bool m_signedIn = false;
    bool m_hasData = false;
    bool m_loading = false;
    QString m_error;
    QString m_filter;
    RecordingSort m_sort = RecordingSort::newest;
    std::optional<QString> m_folder;
    QList<QString> m_selection; // in the order chosen
    QList<RecordingSearchHit> m_hits;
    QString m_hitsQuery;
    int m_waiting = 0;
    Timer m_searchTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
