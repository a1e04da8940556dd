// A show's screen and a found show's preview on a scripted service, offscreen with the real QML:
// the header and subscription, episodes with the listener's progress and the player's episode,
// playing with the loaded episodes around it, the episode menu, and the preview's states.
#include "playback/audio_notifier.h"
#include "podcast/podcast_providers.h"
#include "podcast_screen_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

// Parses the JSON into a Podcast first, because the screens take their `podcast` property as that
// value type and not as raw JSON.
QVariant showVariant(const QJsonObject &json)
{
    return QVariant::fromValue(Podcast::fromJson(json));
}

// A show with four episodes: half heard, barely started, heard to the end, and new.
PodcastService serviceWithEpisodes()
{
    PodcastService s;
    s.catalogue = {podcastShowJson(u"s1"_s, u"Deep Talk"_s, u"Dee"_s, 4)};
    // The last argument gives Brand New a publishing time of 23:00 UTC on 3 February. In a zone
    // ahead of UTC that instant can already fall on the 4th, so the date in the row's subtitle is
    // pinned by this fixture.
    s.episodes.insert(u"s1"_s, {podcastEpisodeJson(u"e1"_s, u"Half Heard"_s, 3600),
                                podcastEpisodeJson(u"e2"_s, u"Barely Started"_s, 3600),
                                podcastEpisodeJson(u"e3"_s, u"All Heard"_s, 1800),
                                podcastEpisodeJson(u"e4"_s, u"Brand New"_s, 600, u"2027-02-03T23:00:00Z"_s)});
    // Heard shares follow from position over duration: e1 is 1800/3600 = 0.5, e2 is 18/3600 =
    // 0.005, and e3 is flagged completed. e4 has no entry at all, which is how a new episode
    // looks.
    s.progress.insert(u"s1"_s, sq("[{'episode_id':'e1','position_seconds':1800,'duration_seconds':3600},"
                                  "{'episode_id':'e2','position_seconds':18,'duration_seconds':3600},"
                                  "{'episode_id':'e3','position_seconds':1800,'duration_seconds':1800,'completed':true}]"));
    return s;
}

// Rows are found by title, so titles within a show must differ. When no such row is shown the
// result is null, which lets QTRY_VERIFY poll on it while the episodes load.
QQuickItem *episodeRow(UiFixture &f, const QString &title)
{
    return shownItems(f, u"episodeRow_"_s + title).value(0);
}

// A missing bar and a hidden one both count as not shown. A negated check therefore says something
// about progress only after the row itself is known to be there.
bool barShown(UiFixture &f, const QString &title)
{
    QQuickItem *bar = itemInside(episodeRow(f, title), u"episodeProgress"_s);
    return bar && QmlHarness::isShown(bar);
}

// Gives an empty string when there is no icon yet, so QTRY_COMPARE can keep polling instead of
// reading a property through a null pointer.
QString leadingIcon(UiFixture &f, const QString &title)
{
    QQuickItem *icon = itemInside(episodeRow(f, title), u"episodeLeadingIcon"_s);
    return icon ? icon->property("name").toString() : QString();
}

// Clicks the header's subscribe button once the change before has ended.
void clickSubscribe(UiFixture &f)
{
    // The button is disabled while a change is under way, and a click then would be lost. Testing
    // shown() first keeps value(0) from being dereferenced when there is no button. A failed check
    // returns from this helper, not from the test that called it.
    QTRY_VERIFY(shown(f, "podcastSubscribe") && shownItems(f, u"podcastSubscribe"_s).value(0)->isEnabled());
    QVERIFY(clickShown(f, u"podcastSubscribe"_s));
}

// Goes the way a listener would: the row's own menu button, then the item once the menu shows it.
// The item must be one the episode's state offers, since a finished episode has "unplayed" where
// others have "played". Settling at the end lets the effects of the click run before the caller
// looks.
void openEpisodeMenuItem(UiFixture &f, const QString &title, const char *item)
{
    QVERIFY(f.ui->click(itemInside(episodeRow(f, title), u"episodeActionsButton"_s)));
    QTRY_VERIFY(shown(f, item));
    QVERIFY(clickShown(f, QString::fromLatin1(item)));
    f.ui->settle();
}

} // namespace

// Each test builds its own fixture and scripted service, so nothing carries over between them.
// Some tests change the service's fields after install(), which works because the replies follow
// the current values.
class TestPodcastShowScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void episodesShowProgressAndPlay()
    {
        UiFixture f;
        PodcastService service = serviceWithEpisodes();
        service.install(f);
        signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastDetailScreen"_s, {{u"podcast"_s, showVariant(service.catalogue.at(0))}}));
        QTRY_VERIFY(episodeRow(f, u"Brand New"_s));
        // Episodes and progress arrive by separate requests. The wait above covers the rows and
        // this one covers the progress, so the plain comparisons below need no waiting of their
        // own.
        QTRY_COMPARE(leadingIcon(f, u"All Heard"_s), u"check"_s);
        QCOMPARE(textOf(f, "podcastDetailTitle"), u"Deep Talk"_s);
        QCOMPARE(textOf(f, "podcastHeaderAuthor"), u"Dee"_s);
        QCOMPARE(textOf(f, "podcastHeaderCount"), u"4 episodes"_s);
        // 600 seconds gives "10m", and the publishing time is cut down to its date.
        QCOMPARE(episodeRow(f, u"Brand New"_s)->property("subtitle").toString(), u"2027-02-03 • 10m"_s);

        // Half way shows a bar; half a percent and a finished episode do not.
        QVERIFY(barShown(f, u"Half Heard"_s));
        QCOMPARE(episodeRow(f, u"Half Heard"_s)->property("progress").toDouble(), 0.5);
        QVERIFY(!barShown(f, u"Barely Started"_s));
        QVERIFY(!barShown(f, u"All Heard"_s));
        QVERIFY(!barShown(f, u"Brand New"_s));
        // Partial progress changes the bar but not the icon; the check mark is kept for completed
        // episodes.
        QCOMPARE(leadingIcon(f, u"Half Heard"_s), u"play-circle"_s);

        // A tap plays the episode with the loaded ones around it; its row then shows it playing.
        QVERIFY(f.ui->click(episodeRow(f, u"Brand New"_s)));
        AudioNotifier *player = f.registry->read(audioPlayerProvider.notifier());
        // The click reaches the player through the event loop, so its state has to be waited for
        // before the optional is dereferenced.
        QTRY_VERIFY(player->state().episode.has_value());
        QCOMPARE(player->state().episode->episode_id, u"e4"_s);
        QCOMPARE(player->state().podcast->show_id, u"s1"_s);
        // The last episode was tapped, yet all four are in the context: the list is not cut off at
        // the tapped one.
        QCOMPARE(player->contexts().episodes().size(), 4);
        QTRY_COMPARE(leadingIcon(f, u"Brand New"_s), u"equaliser"_s);
        QCOMPARE(leadingIcon(f, u"All Heard"_s), u"check"_s);
        QVERIFY2(f.ui->warnings().isEmpty(), qPrintable(f.ui->warnings().join(u'\n')));
    }

    void theHeaderSubscribesAndUnsubscribes()
    {
        UiFixture f;
        PodcastService service = serviceWithEpisodes();
        service.install(f);
        QVERIFY(loadScreen(f, u"PodcastDetailScreen"_s, {{u"podcast"_s, showVariant(service.catalogue.at(0))}}));
        QTRY_VERIFY(episodeRow(f, u"Brand New"_s));
        // Signed out: no button, and no progress asked for.
        QVERIFY(!shown(f, "podcastSubscribe"));
        // Has to be checked before signing in, because the request log keeps growing and progress
        // is fetched once there is an account.
        QCOMPARE(podcastRequestsTo(f, "GET", u"/api/podcasts/shows/s1/progress"_s), 0);

        signInPodcasts(f);
        // The screen stays open across the sign-in, so the button must appear by itself, without a
        // reload.
        QTRY_VERIFY(shown(f, "podcastSubscribe"));
        QCOMPARE(textOf(f, "podcastSubscribe"), u"Subscribe"_s);
        QCOMPARE(iconNameOf(f, "podcastSubscribe"), u"add"_s);
        clickSubscribe(f);
        QTRY_COMPARE(textOf(f, "podcastSubscribe"), u"Subscribed"_s);
        QCOMPARE(iconNameOf(f, "podcastSubscribe"), u"check"_s);
        // The comparison is exact: one POST, then one GET that reloads the list, and no other
        // subscription request up to this point.
        QCOMPARE(podcastRequests(f).filter(u"subscriptions"_s),
                 (QStringList{u"POST /api/podcasts/subscriptions"_s, u"GET /api/podcasts/subscriptions"_s}));

        clickSubscribe(f);
        QTRY_COMPARE(textOf(f, "podcastSubscribe"), u"Subscribe"_s);
        // Looks for the request anywhere in the log, which still holds the POST and GET of the
        // first click.
        QVERIFY(podcastRequests(f).contains(u"DELETE /api/podcasts/subscriptions/s1"_s));

        // A refusal says so and leaves the button as it was.
        service.changeStatus = 500;
        // Set up before the click, so that the message the refusal raises is recorded.
        Messages messages(f);
        clickSubscribe(f);
        QTRY_COMPARE(messages.texts(), QStringList{u"Could not subscribe to that podcast"_s});
        QCOMPARE(textOf(f, "podcastSubscribe"), u"Subscribe"_s);
        // A refused change must release the button again, or the listener could not retry.
        QVERIFY(shownItems(f, u"podcastSubscribe"_s).value(0)->isEnabled());
    }

    void theEpisodeMenuMarksAndCopies()
    {
        UiFixture f;
        PodcastService service = serviceWithEpisodes();
        service.install(f);
        signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastDetailScreen"_s, {{u"podcast"_s, showVariant(service.catalogue.at(0))}}));
        QTRY_COMPARE(leadingIcon(f, u"All Heard"_s), u"check"_s);
        // The baseline for the reload check further down, where the count must rise from 1 to 2.
        QCOMPARE(podcastRequestsTo(f, "GET", u"/api/podcasts/shows/s1/progress"_s), 1);

        // Played: at its end, completed; then the show's progress is asked for again.
        service.progress.insert(u"s1"_s, sq("[{'episode_id':'e4','position_seconds':600,'duration_seconds':600,"
                                              "'completed':true}]"));
        // The new progress reply is in place before this click, because the reload follows the PUT
        // and would otherwise fetch the old list.
        openEpisodeMenuItem(f, u"Brand New"_s, "episodeMarkPlayed");
        QTRY_COMPARE(podcastRequestsTo(f, "PUT", u"/api/podcasts/episodes/e4/position"_s), 1);
        QJsonObject body =
            QJsonDocument::fromJson(f.service.requestsTo(u"/api/podcasts/episodes/e4/position"_s).at(0).body).object();
        // Marking as played sends the episode's full length as its position, here 600 of 600
        // seconds.
        QCOMPARE(body.value(u"position_seconds"_s).toInt(), 600);
        QCOMPARE(body.value(u"duration_seconds"_s).toInt(), 600);
        QVERIFY(body.value(u"completed"_s).toBool());
        // Compared to the millisecond, so the stamp must come from a fixed clock and not from the
        // time of the run.
        QCOMPARE(body.value(u"client_updated_at"_s).toString(), u"2027-01-01T00:00:00.000Z"_s);
        QTRY_COMPARE(podcastRequestsTo(f, "GET", u"/api/podcasts/shows/s1/progress"_s), 2);
        QTRY_COMPARE(leadingIcon(f, u"Brand New"_s), u"check"_s);
        // The second reply names e4 alone. All Heard losing its check shows that a reload replaces
        // the show's progress and does not merge it with the old.
        QCOMPARE(leadingIcon(f, u"All Heard"_s), u"play-circle"_s);

        // A finished episode offers the way back.
        openEpisodeMenuItem(f, u"Brand New"_s, "episodeMarkUnplayed");
        // The log was not cleared, so the second PUT brings the total to 2 and its body is found
        // at index 1.
        QTRY_COMPARE(podcastRequestsTo(f, "PUT", u"/api/podcasts/episodes/e4/position"_s), 2);
        body = QJsonDocument::fromJson(f.service.requestsTo(u"/api/podcasts/episodes/e4/position"_s).at(1).body).object();
        QCOMPARE(body.value(u"position_seconds"_s).toInt(), 0);
        // The default of true matters: a body without `completed` would fail here, so the flag
        // must be sent as an explicit false.
        QVERIFY(!body.value(u"completed"_s).toBool(true));

        openEpisodeMenuItem(f, u"Half Heard"_s, "episodeCopyLink");
        QCOMPARE(QGuiApplication::clipboard()->text(), u"http://127.0.0.1:9/e1.mp3"_s);
    }

    void signedOutTheMenuOnlyCopies()
    {
        UiFixture f;
        PodcastService service = serviceWithEpisodes();
        service.install(f);
        QVERIFY(loadScreen(f, u"PodcastDetailScreen"_s, {{u"podcast"_s, showVariant(service.catalogue.at(0))}}));
        QTRY_VERIFY(episodeRow(f, u"Brand New"_s));
        QVERIFY(f.ui->click(itemInside(episodeRow(f, u"Brand New"_s), u"episodeActionsButton"_s)));
        // Waiting for the item that does belong in the menu proves the menu is open; the absence
        // of the other two means nothing before that.
        QTRY_VERIFY(shown(f, "episodeCopyLink"));
        QVERIFY(!shown(f, "episodeMarkPlayed"));
        QVERIFY(!shown(f, "episodeMarkUnplayed"));
    }

    void aShowWithoutEpisodesSaysSo()
    {
        UiFixture f;
        PodcastService service = serviceWithEpisodes();
        // Replaces the four episodes under the same key. The show itself still claims an episode
        // count of 4, so the text must come from the loaded list.
        service.episodes.insert(u"s1"_s, {});
        service.install(f);
        QVERIFY(loadScreen(f, u"PodcastDetailScreen"_s, {{u"podcast"_s, showVariant(service.catalogue.at(0))}}));
        QTRY_COMPARE(textOf(f, "episodeListText"), u"No episodes"_s);
    }

    void thePreviewLoadsFailsAndRetries()
    {
        UiFixture f;
        PodcastService service;
        const QJsonObject found = podcastShowJson(u"idx1"_s, u"Found Show"_s, u"Finder"_s, 2);
        const QString feed = found.value(u"feed_url"_s).toString();
        // The title differs from that of the found show, which tells apart what was passed in and
        // what was read from the feed. The second episode has neither duration nor date and must
        // still be listed.
        service.previews.insert(feed, sq("{'show':{'title':'Found Show, as read','author':'Finder','episode_count':2},"
                                         "'episodes':[{'episode_id':'p1','title':'Pilot','duration_seconds':1800,"
                                         "'published_at':'2027-01-02T08:00:00Z'},{'episode_id':'p2','title':'Second'}]}"));
        service.previewStatus = 502;
        service.install(f);
        QVERIFY(loadScreen(f, u"PodcastPreviewScreen"_s, {{u"podcast"_s, showVariant(found)}}));
        QTRY_COMPARE(textOf(f, "previewText"), u"Could not load this feed"_s);
        // With the feed unread, the header falls back on the show the screen was opened with.
        QCOMPARE(textOf(f, "podcastPreviewTitle"), u"Found Show"_s);
        QVERIFY(shown(f, "previewRetry"));

        service.previewStatus = 200;
        QVERIFY(clickShown(f, u"previewRetry"_s));
        QTRY_VERIFY(shown(f, "previewEpisode_Pilot"));
        QCOMPARE(textOf(f, "podcastPreviewTitle"), u"Found Show, as read"_s);
        QVERIFY(!shown(f, "previewText"));
        QVERIFY(!shown(f, "previewRetry"));
        QVERIFY(shown(f, "previewEpisode_Second"));
        // One request for the failed load and one for the retry, so a failure is not repeated
        // until the listener asks.
        QCOMPARE(podcastRequestsTo(f, "GET", u"/api/podcasts/preview"_s), 2);
        QVERIFY2(f.ui->warnings().isEmpty(), qPrintable(f.ui->warnings().join(u'\n')));
    }

    void subscribingFromThePreview_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        // No request to add the feed is sent in this row, so its status of 200 plays no part.
        QTest::newRow("signed out") << false << 200 << QStringList{u"Sign in to subscribe"_s};
        QTest::newRow("subscribed") << true << 200 << QStringList();
        QTest::newRow("refused") << true << 500 << QStringList{u"Could not subscribe to that podcast"_s};
    }
    void subscribingFromThePreview()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        UiFixture f;
        PodcastService service;
        const QJsonObject found = podcastShowJson(u"idx1"_s, u"Found Show"_s);
        service.previews.insert(found.value(u"feed_url"_s).toString(), sq("{'show':{'title':'Found Show'},'episodes':[]}"));
        service.changeStatus = status;
        service.install(f);
        if (signedIn)
            signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastPreviewScreen"_s, {{u"podcast"_s, showVariant(found)}}));
        Messages shownMessages(f);
        Pushes pushes(f);
        QSignalSpy backs(routerOf(f), &Router::backRequested);
        // The empty episode list gives a text to wait for, which marks the preview as loaded
        // before the click.
        QTRY_COMPARE(textOf(f, "previewText"), u"No episodes"_s);

        QVERIFY(clickShown(f, u"previewSubscribe"_s));
        if (!signedIn) {
            QTRY_COMPARE(shownMessages.texts(), messages);
            // Checked after the message has appeared: by then the click has been handled, so a
            // count of 0 is not just a request still to come.
            QCOMPARE(podcastRequestsTo(f, "POST", u"/api/podcasts/feeds"_s), 0);
            return;
        }
        QTRY_COMPARE(podcastRequestsTo(f, "POST", u"/api/podcasts/feeds"_s), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(f.service.requestsTo(u"/api/podcasts/feeds"_s).at(0).body).object();
        QCOMPARE(body.value(u"source"_s).toString(), u"index"_s);
        if (status == 200) {
            // The preview gives way to the show's own screen.
            QTRY_COMPARE(pushes.lastPage(), u"PodcastDetailScreen"_s);
            // One step back together with the push takes the preview off the way, so leaving the
            // show's screen does not lead back to it.
            QCOMPARE(backs.size(), 1);
            // The id is "new" and not the found show's "idx1", so the pushed show is the one that
            // came from adding the feed.
            QCOMPARE(pushes.lastProperties().value(u"podcast"_s).value<Podcast>().show_id, u"new"_s);
        } else {
            QTRY_COMPARE(shownMessages.texts(), messages);
            QVERIFY(shownItems(f, u"previewSubscribe"_s).value(0)->isEnabled());
            QCOMPARE(pushes.spy.size(), 0);
        }
    }
};

// The screens and the clipboard need a GUI application object, so the guiless main would not do
// here.
QTEST_MAIN(TestPodcastShowScreens)
#include "tst_podcast_show_screens.moc"
