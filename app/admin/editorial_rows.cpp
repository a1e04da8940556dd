/*
 * Turns station JSON from the admin API into flat maps that a list view can show without further
 * logic, and holds the fixed texts describing each list. The list key steers everything: it finds
 * the texts through info() and selects which details row() gathers. Fields common to all lists are
 * read first, then one branch adds its own, and the details are joined into a single line at the
 * end. An unknown or empty key is no error and simply yields no extra details.
 */
#include "admin/editorial_rows.h"

#include "admin/admin_json.h"
#include "admin/admin_text.h"
#include "admin/override_form.h"

#include <QJsonArray>

namespace wavelorn::editorial {

using admintext::tr;

const QList<ListInfo> &lists()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The labels are also translated just that once. The keys must match those
    // compared in row() and those passed to the list provider.
    static const QList<ListInfo> all{
        {QStringLiteral("overrides"), tr("Overrides"), tr("Stations with an admin override, newest change first"),
         tr("Every station that has an admin override row. Each row summarises which fields are overridden (name, URLs, "
            "place, tags added or removed, hidden, merged), your notes, and whether the station is currently listed. This "
            "is the audit trail of hand edits; open a row to change or clear the override. Hidden and Merged are subsets "
            "of this list, viewed by what they do to the catalog rather than by when they changed.")},
        {QStringLiteral("hidden"), tr("Hidden"), tr("Unlisted by an override"),
         tr("Stations an override has marked hidden. They stay in the database and keep syncing from upstream, but they "
            "are unlisted everywhere: browse, search, similar stations, Android Auto. Use it for junk, dead-forever "
            "streams, or anything you want out of the catalog without deleting it.")},
        {QStringLiteral("merged"), tr("Merged"), tr("Duplicates pointing at a canonical station"),
         tr("Duplicates that point at a canonical station: each row is the loser of a merge (from the Duplicates queue, "
            "or a hand-set \"merged into\") with the survivor it resolves to. Playing or opening a merged station "
            "silently lands on the canonical. \"Open canonical\" jumps to the editor for the survivor.")},
        {QStringLiteral("promoted"), tr("Promoted"), tr("Users' stations moved into the catalog (source = local)"),
         tr("Users' private stations an admin has moved into the global catalog. They keep their original uuid, get "
            "source \"local\", and the row records which user and when. Unpromote reverses it: the catalog row is "
            "removed and the station goes back to being that user's private one.")},
        {QStringLiteral("promotable"), tr("Promotable"), tr("Users' stations shared with consent, not yet promoted"),
         tr("Users' private stations that are active, that the user has consented to share, and that have not been "
            "promoted yet: the intake queue for Promoted. Promote inserts the catalog row and probes the stream on the "
            "spot, so you see at once whether it lists.")},
    };
    return all;
}

ListInfo info(const QString &key)
{
    for (const ListInfo &list : lists())
        if (list.key == key)
            return list;
    // An unknown key gives an entry with empty texts, so callers can use the result without a
    // check.
    return {};
}

QString overrideSummary(const QJsonObject &o)
{
    // Collects the parts in a fixed order. With a name, a latitude, two added tags and the hidden
    // flag set, the result is "name, geo, +2 tags, hidden".
    QStringList parts;
    // Shares the form's key list, so a text field added there shows up here too. Blank values
    // count as not overridden.
    for (const QString &key : OverrideForm::textKeys())
        if (!adminjson::anyText(o.value(key)).value_or(QString()).trimmed().isEmpty())
            parts << key;
    // Either coordinate is enough, and both together still give a single "geo".
    if (!adminjson::anyText(o.value(QLatin1String("geo_lat"))).value_or(QString()).isEmpty()
        || !adminjson::anyText(o.value(QLatin1String("geo_long"))).value_or(QString()).isEmpty())
        parts << QStringLiteral("geo");
    // A count of zero is false, so an empty or absent tag list adds no part.
    if (const qsizetype n = tagListOf(o.value(QLatin1String("tags_add"))).size())
        parts << QStringLiteral("+%1 tags").arg(n);
    if (const qsizetype n = tagListOf(o.value(QLatin1String("tags_remove"))).size())
        parts << QStringLiteral("−%1 tags").arg(n);
    if (o.value(QLatin1String("hidden")).toBool())
        parts << tr("hidden");
    if (!o.value(QLatin1String("merged_into")).toString().isEmpty())
        parts << tr("merged");
    return parts.isEmpty() ? tr("notes only") : parts.join(QStringLiteral(", "));
}

QVariantMap row(const QString &list, const QJsonObject &s)
{
    const QString uuid = s.value(QLatin1String("stationuuid")).toString();
    QString name;
    // The first name with text wins, beginning with the effective one, so an override's name takes
    // precedence over the raw one.
    for (const char *key : {"effective_name", "name", "raw_name"}) {
        name = s.value(QLatin1String(key)).toString();
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = tr("(no name)");
    QString url = s.value(QLatin1String("url_resolved")).toString();
    if (url.isEmpty())
        url = s.value(QLatin1String("url")).toString();
    // The first eight characters of the user id are enough for display and keep the line short.
    const QString user = s.value(QLatin1String("user_id")).toString().left(8);
    QStringList details;
    QString notes;
    QString canonicalUuid;
    if (list == QLatin1String("overrides")) {
        // The override fields may sit in a nested "override" object or directly in the row. The
        // listed flag and the update time are read from the outer object in both cases.
        const QJsonObject o = s.value(QLatin1String("override")).isObject() ? s.value(QLatin1String("override")).toObject() : s;
        details << overrideSummary(o);
        notes = o.value(QLatin1String("notes")).toString();
        details << (s.value(QLatin1String("listed")).toBool() ? tr("listed") : tr("unlisted"));
        details << admintext::localMinute(adminjson::time(s.value(QLatin1String("updated_at"))));
    } else if (list == QLatin1String("hidden")) {
        details << s.value(QLatin1String("country")).toString();
        // Health may come as a flat field or inside a "health" object; the flat one is preferred,
        // and "?" stands in when neither has text.
        QString health = s.value(QLatin1String("health_status")).toString();
        if (health.isEmpty())
            health = s.value(QLatin1String("health")).toObject().value(QLatin1String("status")).toString();
        details << tr("health %1").arg(health.isEmpty() ? QStringLiteral("?") : health);
    } else if (list == QLatin1String("merged")) {
        canonicalUuid = s.value(QLatin1String("merged_into")).toString();
        QString canonical = s.value(QLatin1String("canonical_name")).toString();
        // Falls back to the canonical's uuid when its name is missing, so the row still says where
        // the station went.
        details << tr("into %1").arg(canonical.isEmpty() ? canonicalUuid : canonical);
    } else if (list == QLatin1String("promoted")) {
        QString line = tr(" · promoted %1").arg(admintext::localMinute(adminjson::time(s.value(QLatin1String("promoted_at")))));
        if (!user.isEmpty())
            line += tr(" · from user %1").arg(user);
        // Each piece starts with the three characters " · ", and the first separator is cut off
        // here. The result reads "promoted … · from user …", or just the first half without a
        // user.
        details << line.mid(3);
    } else if (list == QLatin1String("promotable")) {
        details << admintext::localMinute(adminjson::time(s.value(QLatin1String("updated_at"))));
        if (!user.isEmpty())
            details << tr("user %1").arg(user);
    }
    // Empty pieces, such as a missing country, must go before joining, or the line would show a
    // separator with nothing beside it.
    details.removeAll(QString());
    // The uuid appears twice, under "key" and under "uuid"; EditorialListsModel reads the latter
    // to find rows and to set the busy mark.
    return {{QStringLiteral("key"), uuid},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("name"), name},
            {QStringLiteral("url"), url},
            {QStringLiteral("details"), details.join(QStringLiteral(" · "))},
            {QStringLiteral("notes"), notes},
            {QStringLiteral("canonical"), canonicalUuid},
            {QStringLiteral("list"), list}};
}

} // namespace wavelorn::editorial
