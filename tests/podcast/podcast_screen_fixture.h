/*
 * Answers a UI test's podcast requests from plain public fields. install() registers a handler for
 * each fixed GET path and hands whatever no route takes to answer(), which serves the per-show
 * reads and the changes. The handlers look at the fields when a request arrives, so a test can
 * alter them between requests. Subscribing, unsubscribing and adding a feed edit the same list
 * that the next read of the subscriptions returns. The free functions sign the listener in, read
 * back what was sent and find items, while Messages records what the router asks to show or hide.
 */
#pragma once

// The podcast screens against a scripted service: shows, charts by category, the index, a
// listener's subscriptions and progress, and what adding and importing answer.
#include "account/account_providers.h"
#include "catalogue_fixture.h"
#include "podcast/podcasts_screen_model.h"
#include "test_json.h"

#include <QJsonArray>
#include <QMap>

namespace wavelorn::testing {

// The feed address is built from the id, so a preview scripted for this show must be filed in
// previews under exactly that address.
inline QJsonObject podcastShowJson(const QString &id, const QString &title, const QString &author = QString(),
                                   int episodes = 0)
{
    return {{QStringLiteral("show_id"), id},
            {QStringLiteral("feed_url"), QStringLiteral("http://feeds.test/%1.xml").arg(id)},
            {QStringLiteral("title"), title},
            {QStringLiteral("author"), author},
            {QStringLiteral("episode_count"), episodes}};
}

// No show_id is written: an episode belongs to a show through the key it is filed under in
// episodes. Episodes made without a date share one publication time, so a test that depends on
// their order by date must pass its own.
inline QJsonObject podcastEpisodeJson(const QString &id, const QString &title, int durationS,
                                      const QString &published = QStringLiteral("2027-01-05T10:00:00Z"))
{
    return {{QStringLiteral("episode_id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("audio_url"), QStringLiteral("http://127.0.0.1:9/%1.mp3").arg(id)},
            {QStringLiteral("duration_seconds"), durationS},
            {QStringLiteral("published_at"), published}};
}

// An empty list gives "[]", so a category or show with nothing scripted answers as an empty list
// and not as an error.
inline QByteArray jsonText(const QList<QJsonObject> &objects)
{
    QJsonArray list;
    for (const QJsonObject &o : objects)
        list.append(o);
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// The handlers capture this object's address, so after install() it must not be moved and must
// outlive the requests made through the fixture.
struct PodcastService
{
    QList<QJsonObject> catalogue;
    QMap<QString, QList<QJsonObject>> charts; // by category, "" for all
    QStringList categories;
    QList<QJsonObject> discovered;
    QList<QJsonObject> subscribed;
    QMap<QString, QList<QJsonObject>> episodes; // by show_id
    QMap<QString, QByteArray> progress;         // by show_id
    QMap<QString, QByteArray> previews;         // by feed_url
    int showsStatus = 200;
    int previewStatus = 200;
    // Applies to whatever reaches answer() and is not a per-show read; the reads routed in
    // install() never look at it.
    int changeStatus = 200;
    int subscriptionsDelayMs = 0; // real time, so that the rest of the screen arrives first
    // Appended to the subscriptions by each request to the feeds path, whichever feed address the
    // request names.
    QJsonObject added = podcastShowJson(QStringLiteral("new"), QStringLiteral("Added Show"));
    QByteArray importSummary = sq("{'added':3,'failed':1,'skipped':0,'shows':[]}");

    void install(UiFixture &f)
    {
        using Peer = ScriptedHttpPeer;
        f.service.route("GET", QStringLiteral("/api/podcasts/categories"), [this](const Peer::Request &) {
            QList<QJsonObject> list;
            // The id is the list's size before the append, so categories News and Tech get the ids
            // 0 and 1.
            for (const QString &name : categories)
                list << QJsonObject{{QStringLiteral("id"), int(list.size())}, {QStringLiteral("name"), name}};
            return Peer::Reply::json(200, jsonText(list));
        });
        f.service.route("GET", QStringLiteral("/api/podcasts/trending"), [this](const Peer::Request &r) {
            // A request without a category yields an empty key, which picks the chart filed under
            // "".
            return Peer::Reply::json(200, jsonText(charts.value(r.query.queryItemValue(QStringLiteral("cat")))));
        });
        f.service.route("GET", QStringLiteral("/api/podcasts/discover"),
                        [this](const Peer::Request &) { return Peer::Reply::json(200, jsonText(discovered)); });
        f.service.route("GET", QStringLiteral("/api/podcasts/shows"), [this](const Peer::Request &r) {
            if (showsStatus != 200)
                return Peer::Reply::json(showsStatus, "{}");
            const QString q = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            QList<QJsonObject> matches;
            // An empty search text is contained in any title, so a plain listing returns the whole
            // catalogue. The limit and offset are not read here.
            for (const QJsonObject &show : catalogue)
                if (show.value(QLatin1String("title")).toString().contains(q, Qt::CaseInsensitive))
                    matches << show;
            return Peer::Reply::json(200, jsonText(matches));
        });
        f.service.route("GET", QStringLiteral("/api/podcasts/subscriptions"),
                        [this](const Peer::Request &) {
                            Peer::Reply reply = Peer::Reply::json(200, jsonText(subscribed));
                            reply.delayMs = subscriptionsDelayMs;
                            return reply;
                        });
        f.service.route("GET", QStringLiteral("/api/podcasts/preview"), [this](const Peer::Request &r) {
            const QString feed = r.query.queryItemValue(QStringLiteral("feed_url"), QUrl::FullyDecoded);
            return Peer::Reply::json(previewStatus, previews.value(feed, "{}"));
        });
        f.service.fallback([this](const Peer::Request &r) { return answer(r); });
    }

    ScriptedHttpPeer::Reply answer(const ScriptedHttpPeer::Request &r)
    {
        using Peer = ScriptedHttpPeer;
        // The leading slash makes an empty first part: /api/podcasts/shows/s1/episodes splits into
        // six, with "shows" at 3, the id at 4 and the kind of read at 5.
        const QStringList parts = r.path.split(QLatin1Char('/'));
        // /api/podcasts/shows/{id}/episodes and /progress
        if (r.method == "GET" && parts.size() == 6 && parts.at(3) == QLatin1String("shows")) {
            // Decoded after the split, so that an encoded slash in an id, as in a%2Fb, does not
            // cut it into two parts.
            const QString id = QUrl::fromPercentEncoding(parts.at(4).toUtf8());
            if (parts.at(5) == QLatin1String("episodes"))
                return Peer::Reply::json(200, jsonText(episodes.value(id)));
            if (parts.at(5) == QLatin1String("progress"))
                return Peer::Reply::json(200, progress.value(id, "[]"));
        }
        // Comes before any change is applied, so a refused request leaves the subscriptions as
        // they were.
        if (changeStatus != 200)
            return Peer::Reply::json(changeStatus, sq("{'error':'refused'}"));
        if (r.path == QLatin1String("/api/podcasts/feeds")) {
            subscribed << added;
            return Peer::Reply::json(200, QJsonDocument(added).toJson(QJsonDocument::Compact));
        }
        if (r.path == QLatin1String("/api/podcasts/import-opml"))
            return Peer::Reply::json(200, importSummary);
        if (r.path == QLatin1String("/api/podcasts/subscriptions") && r.method == "POST") {
            const QString id = QJsonDocument::fromJson(r.body).object().value(QLatin1String("show_id")).toString();
            // An id that is not in the catalogue adds nothing but is still answered with 204;
            // subscribing twice adds the show twice.
            for (const QJsonObject &show : catalogue)
                if (show.value(QLatin1String("show_id")).toString() == id)
                    subscribed << show;
            return Peer::Reply::json(204, "");
        }
        if (r.path.startsWith(QLatin1String("/api/podcasts/subscriptions/")) && r.method == "DELETE") {
            const QString id = QUrl::fromPercentEncoding(parts.last().toUtf8());
            subscribed.removeIf([&](const QJsonObject &s) { return s.value(QLatin1String("show_id")).toString() == id; });
            return Peer::Reply::json(204, "");
        }
        // Saves are accepted but not stored: progress keeps its scripted text, so a test checks a
        // save through the requests sent.
        if (r.method == "PUT")
            return Peer::Reply::json(204, "");
        return Peer::Reply::json(404, sq("{'error':'not found'}"));
    }
};

inline void signInPodcasts(UiFixture &f)
{
    f.registry->read(storeProvider.notifier())->setOidcTokens(QStringLiteral("access"), std::nullopt,
                                                              QStringLiteral("refresh"));
    f.ui->settle();
}

// The requests sent, as "METHOD /path?query", leaving out those of other screens' parts.
inline QStringList podcastRequests(UiFixture &f)
{
    QStringList lines;
    for (const ScriptedHttpPeer::Request &r : f.service.requests())
        if (r.path.startsWith(QLatin1String("/api/podcasts")))
            lines << QString::fromLatin1(r.method + ' ' + r.target);
    return lines;
}

inline int podcastRequestsTo(UiFixture &f, const QByteArray &method, const QString &path)
{
    int n = 0;
    // The method has to be compared as well, because reading the subscriptions and adding to them
    // use the same path.
    for (const ScriptedHttpPeer::Request &r : f.service.requestsTo(path))
        n += r.method == method ? 1 : 0;
    return n;
}

// The item of that name inside another (a button of one row).
inline QQuickItem *itemInside(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root)
        collectItems(root, name, found);
    // Null when the root is null or nothing matched, since value() gives a default for an index
    // out of range.
    return found.value(0);
}

// The messages shown at the foot of the window, in order.
struct Messages
{
    // The spies hear nothing from before their construction, so create this ahead of the action
    // whose messages matter.
    explicit Messages(UiFixture &f) : spy(routerOf(f), &Router::messageRequested), hides(routerOf(f), &Router::messageHideRequested) {}
    QStringList texts() const
    {
        QStringList out;
        for (const QList<QVariant> &args : spy)
            out << args.at(0).toString();
        return out;
    }
    QSignalSpy spy;
    QSignalSpy hides;
};

} // namespace wavelorn::testing
