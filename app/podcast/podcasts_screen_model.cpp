/*
 * Gathers what the podcasts screen shows and turns it into one list of rows. bind() listens to the
 * providers; each callback copies the new value into a member and calls updateRows(), which
 * rebuilds the rows and emits changed(). The listener's actions run the other way: they write to a
 * provider or call the subscriptions notifier, and the resulting state comes back through those
 * callbacks. The catalogue has a subscription of its own, which followCatalogue() moves when the
 * search key changes. Adding and importing are coroutines that can outlast the screen.
 */
#include "podcast/podcasts_screen_model.h"

#include "account/account_providers.h"
#include "core/core_providers.h"
#include "podcast/podcast_listing.h"
#include "podcast/podcast_logging.h"
#include "podcast/podcast_providers.h"
#include "podcast/podcast_rules.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

namespace wavelorn {

PodcastsScreenModel::PodcastsScreenModel(QObject *parent) : RegistryBound(parent), m_rows(new PodcastRowsModel(this))
{
}

// addFeed() and importOpml() hold a copy of this shared flag. Clearing it tells one that resumes
// later that the model is gone and its members must not be touched.
PodcastsScreenModel::~PodcastsScreenModel()
{
    *m_alive = false;
}

bool PodcastsScreenModel::footerBusy() const
{
    if (m_catalogue.isLoading || m_catalogue.isLoadingMore)
        return true;
    // Further pages count as progress even before they are asked for. After an error they do not,
    // so the footer can show the failure and the retry instead.
    return m_catalogue.hasMore && !m_catalogue.hasError();
}

QString PodcastsScreenModel::footerText() const
{
    // The order decides which text wins: loading hides the others, an error shows even below
    // loaded items, and the texts for an empty list come last.
    if (m_catalogue.isLoading)
        return QString();
    if (m_catalogue.hasError())
        return tr("Error: %1").arg(m_catalogue.errorMessage());
    if (!m_catalogue.items.isEmpty())
        return QString();
    if (!m_searching)
        return tr("No podcasts yet — add one with +");
    const PodcastsSearchInput input{m_catalogue.items, !m_catalogue.hasMore, m_discovered, m_discoverLoading};
    // "No matches" waits for both sources: the catalogue must have no further page and the
    // discovery must have finished, or the text could appear just before a match arrives.
    if (m_catalogue.hasMore || m_discoverLoading || podcastsSearchFoundAny(input))
        return QString();
    return tr("No matches");
}

void PodcastsScreenModel::setSearchText(const QString &text)
{
    // Setting the same text again neither signals nor restarts the pause.
    if (text == m_fieldText)
        return;
    m_fieldText = text;
    Q_EMIT searchTextChanged();
    if (!m_searching || !registry())
        return;
    // Every keystroke starts the pause over: the search runs once the listener stops typing.
    m_searchTimer = Timer::singleShot(*registry()->read(schedulerProvider), searchDelay, this,
                                      [this]() { writeSearch(m_fieldText.trimmed()); });
}

void PodcastsScreenModel::writeSearch(const QString &text)
{
    // Only the provider is written; m_searchKey follows through the listener set up in bind().
    if (registry())
        registry()->read(podcastSearchProvider.notifier()).setState(text);
}

void PodcastsScreenModel::openSearch()
{
    if (m_searching)
        return;
    // Set before followCatalogue(), because catalogueKey() reads it. While m_searchKey is still
    // empty the key stays "" and the catalogue already loaded is kept.
    m_searching = true;
    followCatalogue();
    updateRows();
}

void PodcastsScreenModel::closeSearch()
{
    if (!m_searching)
        return;
    // A pause still running would otherwise write the abandoned text to the search provider after
    // it has been cleared below.
    m_searchTimer.cancel();
    // From here catalogueKey() is "" whatever m_searchKey still holds, so the calls below return
    // to the full catalogue.
    m_searching = false;
    if (!m_fieldText.isEmpty()) {
        m_fieldText.clear();
        Q_EMIT searchTextChanged();
    }
    writeSearch(QString());
    followCatalogue();
    updateRows();
}

bool PodcastsScreenModel::handleBack()
{
    if (!m_searching)
        return false;
    closeSearch();
    return true;
}

void PodcastsScreenModel::followCatalogue()
{
    if (!registry())
        return;
    const QString key = catalogueKey();
    // The same key keeps its subscription. m_followedKey starts unset rather than "", so the first
    // call subscribes even for the empty key.
    if (m_followedKey == key)
        return;
    m_followedKey = key;
    // Assigning replaces the previous subscription, so the model holds one catalogue listener at a
    // time.
    m_catalogueSubscription = registry()->listen(
        podcastShowsProvider(key),
        [this](const auto &, const PagedState<Podcast> &next) {
            m_catalogue = next;
            updateRows();
        },
        true);
}

void PodcastsScreenModel::loadMore()
{
    // Uses the followed key, so the further page belongs to the list whose state is in
    // m_catalogue.
    if (registry() && m_followedKey)
        registry()->read(podcastShowsProvider(*m_followedKey).notifier())->loadMore();
}

void PodcastsScreenModel::retry()
{
    if (!registry() || !m_followedKey || !m_catalogue.hasError())
        return;
    // A failed first page starts the list over; a failed further page is asked for again.
    if (m_catalogue.items.isEmpty())
        registry()->invalidate(podcastShowsProvider(*m_followedKey));
    else
        loadMore();
}

void PodcastsScreenModel::chooseCategory(const QString &name)
{
    // m_chosen is not changed here; it is updated when the provider reports the new choice.
    if (registry())
        registry()->read(trendingCategoryProvider.notifier()).setState(podcastrules::toggledCategory(m_chosen, name));
}

void PodcastsScreenModel::clearCategory()
{
    if (registry())
        registry()->read(trendingCategoryProvider.notifier()).setState(std::nullopt);
}

void PodcastsScreenModel::updateRows()
{
    // A search and the browse view share one rows model, so switching between them replaces its
    // rows.
    if (m_searching) {
        m_rows->setRows(podcastsSearchRows({m_catalogue.items, !m_catalogue.hasMore, m_discovered, m_discoverLoading}));
    } else {
        PodcastsBrowseInput input;
        input.signedIn = m_signedIn;
        input.subscribed = m_subscribed;
        input.charts = m_charts;
        input.chartsLoading = m_chartsLoading;
        input.hasCategories = !m_categories.isEmpty();
        input.categoryChosen = m_chosen.has_value();
        input.catalogue = m_catalogue.items;
        m_rows->setRows(podcastsBrowseRows(input));
    }
    // One signal serves nearly all the properties, so members must be up to date before
    // updateRows() is called.
    Q_EMIT changed();
}

QUrl PodcastsScreenModel::opmlFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform can name a documents folder that does not exist; the picker then opens in the
    // home folder.
    return QUrl::fromLocalFile(QDir(documents).exists() ? documents : QDir::homePath());
}

void PodcastsScreenModel::requestAddByUrl()
{
    if (!m_signedIn) {
        Q_EMIT notice(tr("Sign in to add podcasts"));
        return;
    }
    Q_EMIT addUrlRequested();
}

void PodcastsScreenModel::addByUrl(const QString &text)
{
    const QString url = text.trimmed();
    if (url.isEmpty())
        return;
    // Checked again although requestAddByUrl() did so: the listener may have been signed out while
    // typing the address.
    if (!m_signedIn) {
        Q_EMIT notice(tr("Sign in to add podcasts"));
        return;
    }
    if (!podcastrules::isHttpFeedUrl(url)) {
        Q_EMIT notice(tr("Enter a valid http(s) URL"));
        return;
    }
    // The returned task is dropped and the coroutine runs on by itself, so no caller could catch a
    // failure; addFeed() reports it as a notice.
    addFeed(url, QStringLiteral("user"), tr("Could not add that feed"));
}

void PodcastsScreenModel::addDiscovered(const QString &feedUrl)
{
    if (!m_signedIn) {
        Q_EMIT notice(tr("Sign in to add podcasts"));
        return;
    }
    addFeed(feedUrl, QStringLiteral("index"), tr("Could not add that podcast"));
}

// The texts are taken by value: the coroutine keeps its own copies while suspended, after the
// caller's have gone.
QCoro::Task<> PodcastsScreenModel::addFeed(QString feedUrl, QString source, QString failure)
{
    if (!registry())
        co_return;
    // Fetched before the wait, as `this` may no longer exist after it.
    Registry &registry = *this->registry();
    auto alive = m_alive;
    Q_EMIT notice(tr("Adding podcast…"));
    std::optional<Podcast> added;
    try {
        added = co_await registry.read(subscriptionsProvider.notifier())->addFeed(feedUrl, source);
    } catch (...) {
        // The failure is only logged here, without touching a member. `added` stays empty, and
        // that leads to the notice once the model is known to be alive.
        qCWarning(lcPodcast).noquote()
            << QStringLiteral("Could not add a feed: %1").arg(errorText(std::current_exception()));
    }
    // Must come before the first signal or other use of `this` after the wait.
    if (!*alive)
        co_return;
    if (!added) {
        Q_EMIT notice(failure);
        co_return;
    }
    invalidatePodcastShows(registry);
    Q_EMIT noticeDone();
    Q_EMIT showAdded(QVariant::fromValue(*added));
}

void PodcastsScreenModel::requestImport()
{
    if (!m_signedIn) {
        Q_EMIT notice(tr("Sign in to import podcasts"));
        return;
    }
    Q_EMIT opmlFileRequested();
}

void PodcastsScreenModel::importOpmlFile(const QUrl &file)
{
    if (!m_signedIn) {
        Q_EMIT notice(tr("Sign in to import podcasts"));
        return;
    }
    if (!file.isLocalFile())
        return;
    QFile opml(file.toLocalFile());
    if (!opml.open(QIODevice::ReadOnly)) {
        qCWarning(lcPodcast).noquote() << QStringLiteral("Could not read %1: %2").arg(opml.fileName(), opml.errorString());
        return;
    }
    const QByteArray bytes = opml.readAll();
    // An empty file, or a read that yields nothing, starts no import.
    if (bytes.isEmpty())
        return;
    importOpml(podcastrules::decodeOpml(bytes));
}

// Waits and checks m_alive in the same way as addFeed(). The summary replaces the progress notice,
// so noticeDone() is not needed.
QCoro::Task<> PodcastsScreenModel::importOpml(QString opml)
{
    if (!registry())
        co_return;
    Registry &registry = *this->registry();
    auto alive = m_alive;
    Q_EMIT notice(tr("Importing… this can take a minute"));
    std::optional<QJsonObject> summary;
    try {
        summary = co_await registry.read(subscriptionsProvider.notifier())->importOpml(opml);
    } catch (...) {
        qCWarning(lcPodcast).noquote()
            << QStringLiteral("Could not import OPML: %1").arg(errorText(std::current_exception()));
    }
    if (!*alive)
        co_return;
    if (!summary) {
        Q_EMIT notice(tr("Import failed"));
        co_return;
    }
    invalidatePodcastShows(registry);
    Q_EMIT notice(podcastrules::opmlImportSummary(*summary));
}

void PodcastsScreenModel::bind(Registry &registry)
{
    // The screen opens without a search, whatever an earlier visit left behind.
    if (!registry.read(podcastSearchProvider).isEmpty())
        writeSearch(QString());
    m_subscriptions.push_back(registry.listen(
        storeProvider,
        [this, &registry](const auto &, const VaultlineState &next) {
            // The store changes for other reasons too; only a change of this answer goes further.
            const bool signedIn = next.isOidcAuthenticated(registry.read(schedulerProvider)->clock());
            if (signedIn == m_signedIn)
                return;
            // m_bound is false until bind() ends, so a sign-in already present at opening does not
            // load here; the timer at the end of bind() does that.
            const bool signedInNow = signedIn && m_bound;
            m_signedIn = signedIn;
            updateRows();
            // Signed in while the screen is open: the listener's shows, as for a fresh visit.
            if (signedInNow)
                registry.read(subscriptionsProvider.notifier())->load();
        },
        true));
    m_subscriptions.push_back(registry.listen(
        subscriptionsProvider,
        [this](const auto &, const SubscriptionsState &next) {
            // A state without a value, such as a first load, reads as an empty list.
            m_subscribed = next.value().value_or(QList<Podcast>());
            updateRows();
        },
        true));
    m_subscriptions.push_back(registry.listen(
        podcastCategoriesProvider,
        [this](const auto &, const AsyncValue<QList<PodcastCategory>> &next) {
            m_categories.clear();
            for (const PodcastCategory &category : next.value().value_or(QList<PodcastCategory>()))
                m_categories << category.name;
            updateRows();
        },
        true));
    m_subscriptions.push_back(registry.listen(
        trendingCategoryProvider,
        [this](const auto &, const std::optional<QString> &next) {
            m_chosen = next;
            updateRows();
        },
        true));
    m_subscriptions.push_back(registry.listen(
        podcastTrendingProvider,
        [this](const auto &, const AsyncValue<QList<Podcast>> &next) {
            // Kept apart from the list, so that the rows can tell charts still loading from charts
            // that are empty.
            m_chartsLoading = next.isLoading();
            m_charts = next.value().value_or(QList<Podcast>());
            updateRows();
        },
        true));
    m_subscriptions.push_back(registry.listen(
        podcastSearchProvider,
        [this](const auto &, const QString &next) {
            m_searchKey = next;
            // Outside a search the key stays "" and this call changes nothing.
            followCatalogue();
            updateRows();
        },
        true));
    m_subscriptions.push_back(registry.listen(
        podcastDiscoverProvider,
        [this](const auto &, const AsyncValue<QList<Podcast>> &next) {
            m_discoverLoading = next.isLoading();
            m_discovered = next.value().value_or(QList<Podcast>());
            updateRows();
        },
        true));
    // Does nothing if the search listener above has already started following the catalogue.
    followCatalogue();
    m_bound = true;
    // Once the screen has shown: the subscribed shows as the service has them now.
    QTimer::singleShot(0, this, [this]() {
        // Asked again because the account may have changed before the event loop ran this. With
        // `this` as its context, the timer does not fire once the model is destroyed.
        if (m_signedIn && this->registry())
            this->registry()->read(subscriptionsProvider.notifier())->load();
    });
}

} // namespace wavelorn
