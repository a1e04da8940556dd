#pragma once

#include "catalogue/paged_state.h"
#include "core/qml_registry.h"
#include "core/scheduler.h"
#include "podcast/podcast.h"
#include "podcast/podcast_rows_model.h"

#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wavelorn {

// The podcasts screen: subscribed shows, the charts and the catalogue, or a search over the
// catalogue and the wider podcast index; adding a feed, importing OPML and adding a found show.
// Messages go out as notice(); a show to open as showAdded().
class PodcastsScreenModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    // The search field's text; the search follows it after a short pause.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(wavelorn::PodcastRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
    // "" while all categories chart.
    Q_PROPERTY(QString chosenCategory READ chosenCategory NOTIFY changed)
    // The foot of the list: progress while a page loads or more may come, a retry after a
    // failure, and the failure's or the empty list's text.
    Q_PROPERTY(bool footerBusy READ footerBusy NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    // Where the OPML picker opens: the listener's documents, not the app's working folder.
    Q_PROPERTY(QUrl opmlFolder READ opmlFolder CONSTANT)

public:
    static constexpr Duration searchDelay = std::chrono::milliseconds(180);

    explicit PodcastsScreenModel(QObject *parent = nullptr);
    ~PodcastsScreenModel() override;

    bool searching() const { return m_searching; }
    QString searchText() const { return m_fieldText; }
    void setSearchText(const QString &text);
    bool signedIn() const { return m_signedIn; }
    PodcastRowsModel *rows() const { return m_rows; }
    QStringList categories() const { return m_categories; }
    QString chosenCategory() const { return m_chosen.value_or(QString()); }
    bool footerBusy() const;
    bool canRetry() const { return m_catalogue.hasError(); }
    QString footerText() const;
    static QUrl opmlFolder();

    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void closeSearch();
    // True when the screen went back within itself (the search closed).
    Q_INVOKABLE bool handleBack();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void retry();
    // Chooses the category; the chosen one again clears the choice.
    Q_INVOKABLE void chooseCategory(const QString &name);
    Q_INVOKABLE void clearCategory();

    // Asks for an address (addUrlRequested) once signed in.
    Q_INVOKABLE void requestAddByUrl();
    Q_INVOKABLE void addByUrl(const QString &text);
    // Asks for a file (opmlFileRequested) once signed in.
    Q_INVOKABLE void requestImport();
    Q_INVOKABLE void importOpmlFile(const QUrl &file);
    // The "Add" of a show from the charts or the index.
    Q_INVOKABLE void addDiscovered(const QString &feedUrl);

Q_SIGNALS:
    void changed();
    void searchTextChanged();
    void notice(const QString &text);
    // The work a notice announced ended without a message of its own: the notice goes.
    void noticeDone();
    void addUrlRequested();
    void opmlFileRequested();
    // A show the service just added: the screen opens it.
    void showAdded(const QVariant &show);

protected:
    void bind(Registry &registry) override;

private:
    QString catalogueKey() const { return m_searching ? m_searchKey : QString(); }
    void followCatalogue();
    void updateRows();
    void writeSearch(const QString &text);
    QCoro::Task<> addFeed(QString feedUrl, QString source, QString failure);
    QCoro::Task<> importOpml(QString opml);

    PodcastRowsModel *m_rows;
    bool m_searching = false;
    QString m_fieldText;
    Timer m_searchTimer;
    bool m_signedIn = false;
    bool m_bound = false;
    QList<Podcast> m_subscribed;
    QList<Podcast> m_charts;
    bool m_chartsLoading = true;
    QStringList m_categories;
    std::optional<QString> m_chosen;
    QString m_searchKey;
    QList<Podcast> m_discovered;
    bool m_discoverLoading = false;
    std::optional<QString> m_followedKey;
    PagedState<Podcast> m_catalogue;
    Subscription m_catalogueSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<Subscription> m_subscriptions;
};

} // namespace wavelorn
