/*
 * Turns the service's overview JSON into four display cards and a line telling the age of the
 * snapshot. Each card has its own builder, which reads one or two sections through entries and
 * countOf, so both shapes the service may send are counted alike. Missing sections read as empty
 * objects and give zeros instead of failing. All functions are pure: the time is passed in, and
 * ages are worked out against it.
 */
#include "admin/admin_overview.h"

#include "admin/admin_json.h"
#include "admin/admin_records.h"
#include "admin/admin_text.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>

namespace wavelorn {

using admintext::tr;

using adminjson::integer;

namespace {

// A list of {name: ..., count: ...} objects, or an object of name -> count (or -> object):
// the service may send either.
QList<std::pair<QString, QJsonValue>> entries(const QJsonValue &value, const QString &nameKey)
{
    QList<std::pair<QString, QJsonValue>> result;
    if (value.isArray()) {
        // For lists the whole item is kept as the value, so countOf can pick its key later. An
        // item that is not an object gets an empty name.
        for (const QJsonValue &item : value.toArray()) {
            const QJsonObject o = item.toObject();
            result.append({o.value(nameKey).toString(), item});
        }
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            result.append({it.key(), it.value()});
    }
    return result;
}

// Evens out both shapes: {"status": "ok", "count": 5} with key "count" gives 5, and so does the
// bare 5 from {"ok": 5}.
qint64 countOf(const QJsonValue &entry, const QString &key)
{
    return entry.isObject() ? integer(entry.toObject().value(key)) : integer(entry);
}

QString c(qint64 n)
{
    return admintext::count(n);
}

QHash<QString, qint64> candidateCounts(const QJsonObject &overview)
{
    QHash<QString, qint64> counts;
    const QJsonValue byStatus = overview.value(QLatin1String("candidates")).toObject().value(QLatin1String("by_status"));
    // Entries with the same status are added up, and those without a name are skipped.
    for (const auto &[status, entry] : entries(byStatus, QStringLiteral("status")))
        if (!status.isEmpty())
            counts[status] += countOf(entry, QStringLiteral("count"));
    return counts;
}

OverviewCard toReview(const QJsonObject &overview)
{
    OverviewCard card{tr("To review"), QString(), {}};
    qint64 pending = 0;
    QStringList byClass;
    // A sorted map, so the classes appear in the same order each time, whatever the order of the
    // answer.
    QMap<QString, qint64> perClass;
    for (const QJsonValue &entry : overview.value(QLatin1String("dups")).toArray()) {
        const DupStat stat = DupStat::fromJson(entry.toObject());
        // Other statuses are ignored. Pending rows of 3 and 2 groups in one class and 4 in another
        // give a total of 9, with 5 and 4 in the detail.
        if (stat.status != QLatin1String("pending"))
            continue;
        pending += stat.groups;
        perClass[stat.klass] += stat.groups;
    }
    for (auto it = perClass.cbegin(); it != perClass.cend(); ++it)
        byClass << QStringLiteral("%1: %2").arg(dupClassLabel(it.key()), c(it.value()));
    // The route is set only when something is pending; with zero it stays empty, and the line
    // leads nowhere. The next line follows the same rule.
    card.lines.append({tr("Catalog duplicates"), c(pending), tr("groups pending · ") + byClass.join(QStringLiteral(" · ")),
                       pending > 0 ? QStringLiteral("/admin/dups") : QString()});
    // Held candidates are those with status "resolved"; a status that is absent from the counts
    // reads as 0.
    const qint64 held = candidateCounts(overview).value(QStringLiteral("resolved"));
    card.lines.append({tr("FCC wikidata"), c(held), tr("held for review · stream found, identity unconfirmed"),
                       held > 0 ? QStringLiteral("/admin/candidates") : QString()});
    return card;
}

OverviewCard catalog(const QJsonObject &overview, const QDateTime &now)
{
    OverviewCard card{tr("Catalog"), QStringLiteral("/admin/stations"), {}};
    const QJsonObject cat = overview.value(QLatin1String("catalog")).toObject();
    const qint64 total = integer(cat.value(QLatin1String("total")));
    const qint64 listed = integer(cat.value(QLatin1String("listed")));
    card.lines.append({tr("Rows"), c(total), tr("everything the app knows about")});
    // Unlike the other breakdowns this one needs objects, since it shows two numbers per source.
    // Sources without a label of their own appear under the name the service sent.
    for (const auto &[source, entry] : entries(cat.value(QLatin1String("sources")), QStringLiteral("source"))) {
        const QJsonObject o = entry.toObject();
        QString name = source;
        if (source == QLatin1String("us-seed"))
            name = tr("Wikidata / FCC seed");
        else if (source == QLatin1String("local"))
            name = tr("promoted user stations");
        card.lines.append({name, c(integer(o.value(QLatin1String("total")))),
                           tr("%1 listed").arg(c(integer(o.value(QLatin1String("listed"))))), QString(), true});
    }
    // Worked out by subtraction, not by adding the reasons: 100 rows with 80 listed show 20. A
    // reason that none of the branches below knows is still part of this number, though it gets no
    // line.
    card.lines.append({tr("Unlisted"), QStringLiteral("− ") + c(total - listed), tr("kept but not shown; one reason each")});
    qint64 hidden = 0, merged = 0, health = 0, upstream = 0;
    QList<std::pair<QString, qint64>> healthReasons;
    for (const auto &[reason, entry] : entries(cat.value(QLatin1String("unlisted_by")), QStringLiteral("reason"))) {
        const qint64 n = countOf(entry, QStringLiteral("count"));
        if (reason == QLatin1String("hidden"))
            hidden += n;
        else if (reason == QLatin1String("merged"))
            merged += n;
        else if (reason.startsWith(QLatin1String("health:"))) {
            health += n;
            healthReasons.append({reason, n});
        } else if (reason == QLatin1String("upstream:failed") || reason == QLatin1String("upstream:unknown"))
            upstream += n;
    }
    // Largest first; the stable sort leaves equal counts in the order they arrived. With counts 5,
    // 9, 5, 1 and 2 the detail names 9, 5, 5 and 2, while the total stays 22.
    std::stable_sort(healthReasons.begin(), healthReasons.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList largest;
    for (qsizetype i = 0; i < healthReasons.size() && i < 4; ++i)
        largest << QStringLiteral("%1 %2").arg(healthReasons[i].first, c(healthReasons[i].second));
    card.lines.append({tr("  Hidden by an admin"), c(hidden), QString(), QString(), true});
    card.lines.append({tr("  Merged into a canonical"), c(merged), QString(), QString(), true});
    card.lines.append({tr("  Failed our health probe"), c(health), largest.join(QStringLiteral(" · ")), QString(), true});
    card.lines.append({tr("  Failed upstream's check"), c(upstream), tr("never probed by us"), QString(), true});
    card.lines.append({tr("Listed stations"), c(listed), tr("what listeners can find")});
    const QJsonObject overrides = overview.value(QLatin1String("overrides")).toObject();
    card.lines.append({tr("Overrides"), c(integer(overrides.value(QLatin1String("count")))),
                       tr("last change %1").arg(admintext::ago(adminjson::time(overrides.value(QLatin1String("updated_at"))), now))});
    return card;
}

OverviewCard healthSweep(const QJsonObject &overview, const QDateTime &now)
{
    OverviewCard card{tr("Health sweep"), QString(), {}};
    const QJsonObject health = overview.value(QLatin1String("health")).toObject();
    qint64 ok = 0, notOk = 0;
    QList<std::pair<QString, qint64>> others;
    // Every status other than "ok" counts as not OK, including one without a name.
    for (const auto &[status, entry] : entries(health.value(QLatin1String("by_status")), QStringLiteral("status"))) {
        const qint64 n = countOf(entry, QStringLiteral("count"));
        if (status == QLatin1String("ok")) {
            ok += n;
        } else {
            notOk += n;
            others.append({status, n});
        }
    }
    card.lines.append({tr("Streams OK"), c(ok), tr("%1 not OK").arg(c(notOk))});
    // Shows the first six in the order they arrived, without sorting; the "not OK" total above
    // also covers those left out.
    for (qsizetype i = 0; i < others.size() && i < 6; ++i)
        card.lines.append({others[i].first, c(others[i].second), QString(), QString(), true});
    // The line appears only when the section is an object, so a missing one is not shown as zeros.
    if (health.value(QLatin1String("icy")).isObject()) {
        const QJsonObject icy = health.value(QLatin1String("icy")).toObject();
        card.lines.append({tr("ICY titles"), c(integer(icy.value(QLatin1String("yes")))),
                           tr("%1 without · %2 unprobed · of listed OK streams")
                               .arg(c(integer(icy.value(QLatin1String("no")))), c(integer(icy.value(QLatin1String("unknown")))))});
    }
    card.lines.append({tr("Last probe"), admintext::ago(adminjson::time(health.value(QLatin1String("last_checked_at"))), now),
                       tr("%1 probed in the last 24 h").arg(c(integer(health.value(QLatin1String("checked_24h")))))});
    return card;
}

OverviewCard resolver(const QJsonObject &overview, const QDateTime &now)
{
    OverviewCard card{tr("FCC wikidata (nightly resolver)"), QStringLiteral("/admin/candidates"), {}};
    // The resolver's last 24 hours sit beside the candidate counts.
    const QJsonObject r = overview.value(QLatin1String("candidates")).toObject();
    const QJsonValue last = r.value(QLatin1String("last_activity_at"));
    card.lines.append({tr("Last 24 h"), tr("%1 added").arg(c(integer(r.value(QLatin1String("promoted_24h"))))),
                       tr("%1 matched · %2 held · last activity %3")
                           .arg(c(integer(r.value(QLatin1String("matched_24h")))), c(integer(r.value(QLatin1String("held_24h")))),
                                admintext::ago(adminjson::time(last), now))});
    const QHash<QString, qint64> counts = candidateCounts(overview);
    // A fixed list sets both the order and the rows: a status without candidates still shows 0,
    // and a status not named here gets no row.
    for (const char *status : {"resolved", "new", "unresolved", "promoted", "matched", "rejected"}) {
        const QString s = QString::fromLatin1(status);
        card.lines.append({candidateStatusLabel(s), c(counts.value(s)), QString(), QString(), true});
    }
    return card;
}

} // namespace

// The keys are the names by which QML reads a line, so renaming one breaks the screen without a
// compile error.
QVariantMap OverviewLine::toVariant() const
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("detail"), detail},
            {QStringLiteral("route"), route}, {QStringLiteral("indented"), indented}};
}

QVariantMap OverviewCard::toVariant() const
{
    // Lines are converted first, because QML receives them as a nested list of maps.
    QVariantList rows;
    for (const OverviewLine &line : lines)
        rows.append(line.toVariant());
    return {{QStringLiteral("title"), title}, {QStringLiteral("route"), route}, {QStringLiteral("lines"), rows}};
}

// The order here is the order of the cards on the screen. The first card takes no time, as it
// shows no ages.
QList<OverviewCard> overviewCards(const QJsonObject &overview, const QDateTime &now)
{
    return {toReview(overview), catalog(overview, now), healthSweep(overview, now), resolver(overview, now)};
}

// Measures from "generated_at", the service's own time for the data, not from the moment the
// answer came in.
QString overviewSnapshot(const QJsonObject &overview, const QDateTime &now)
{
    return tr("snapshot %1").arg(admintext::ago(adminjson::time(overview.value(QLatin1String("generated_at"))), now));
}

} // namespace wavelorn
