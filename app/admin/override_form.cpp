/*
 * Holds the editable form of a station override and converts it from and to the API's JSON.
 * Loading keeps the coordinates as text, so the form can hold whatever is typed, and numbers are
 * checked only when toJson() builds the request. Tags are stored as two lists of differences,
 * added and removed, which effectiveTags() applies to the upstream tags. The file also lines up a
 * station's raw and effective values for comparison, using the same tag parsing.
 */
#include "admin/override_form.h"

#include "admin/admin_json.h"
#include "admin/admin_text.h"
#include "core/errors.h"

#include <QJsonArray>

namespace wavelorn {

const QStringList &OverrideForm::textKeys()
{
    // Loading, saving and the override summary all walk this list, so a key added here takes part
    // in each of them. It needs an entry in label() as well, or its raw key is shown.
    static const QStringList keys{QStringLiteral("name"),       QStringLiteral("url"),        QStringLiteral("url_resolved"),
                                  QStringLiteral("homepage"),   QStringLiteral("favicon"),    QStringLiteral("country"),
                                  QStringLiteral("countrycode"), QStringLiteral("iso_3166_2"), QStringLiteral("state"),
                                  QStringLiteral("city"),       QStringLiteral("language"),   QStringLiteral("description")};
    return keys;
}

QString OverrideForm::label(const QString &key)
{
    static const QMap<QString, const char *> labels{
        {QStringLiteral("name"), "Name"},
        {QStringLiteral("url"), "Stream URL"},
        {QStringLiteral("url_resolved"), "Resolved stream URL"},
        {QStringLiteral("homepage"), "Homepage"},
        {QStringLiteral("favicon"), "Favicon URL"},
        {QStringLiteral("country"), "Country"},
        {QStringLiteral("countrycode"), "Country code (2 letters)"},
        {QStringLiteral("iso_3166_2"), "Region code (e.g. US-NY)"},
        {QStringLiteral("state"), "State / region name"},
        {QStringLiteral("city"), "City"},
        {QStringLiteral("language"), "Language"},
        {QStringLiteral("description"), "Description"},
    };
    const char *text = labels.value(key, nullptr);
    // Translation happens on each call, since the map holds only the source texts.
    return text ? admintext::tr(text) : key;
}

QStringList tagListOf(const QJsonValue &value)
{
    // Tags come either as a JSON array or as one comma-separated string. "rock, ,jazz" gives rock
    // and jazz; a value that is neither gives an empty list.
    if (value.isArray())
        return adminjson::textList(value);
    QStringList tags;
    for (const QString &part : value.toString().split(QLatin1Char(','))) {
        const QString tag = part.trimmed();
        if (!tag.isEmpty())
            tags << tag;
    }
    return tags;
}

OverrideForm OverrideForm::fromOverride(const QJsonObject &o)
{
    OverrideForm form;
    for (const QString &key : textKeys())
        form.texts.insert(key, adminjson::anyText(o.value(key)).value_or(QString()));
    form.latitude = adminjson::anyText(o.value(QLatin1String("geo_lat"))).value_or(QString());
    form.longitude = adminjson::anyText(o.value(QLatin1String("geo_long"))).value_or(QString());
    form.mergedInto = adminjson::text(o.value(QLatin1String("merged_into")));
    form.notes = adminjson::text(o.value(QLatin1String("notes")));
    form.tagsAdd = tagListOf(o.value(QLatin1String("tags_add")));
    form.tagsRemove = tagListOf(o.value(QLatin1String("tags_remove")));
    form.hidden = o.value(QLatin1String("hidden")).toBool();
    return form;
}

// Blank texts, coordinates, merge target and notes are left out of the body, whereas both tag
// lists and the hidden flag are present even when empty or false. Throws FormatError for a bad
// coordinate, so callers must be ready to catch it.
QJsonObject OverrideForm::toJson() const
{
    QJsonObject body;
    for (const QString &key : textKeys()) {
        const QString text = texts.value(key).trimmed();
        if (!text.isEmpty())
            body.insert(key, text);
    }
    const auto position = [&body](const QString &text, const QString &key, const char *name) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return;
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw FormatError(admintext::tr("%1 must be a number").arg(admintext::tr(name)));
        body.insert(key, value);
    };
    position(latitude, QStringLiteral("geo_lat"), "Latitude");
    position(longitude, QStringLiteral("geo_long"), "Longitude");
    body.insert(QStringLiteral("tags_add"), QJsonArray::fromStringList(tagsAdd));
    body.insert(QStringLiteral("tags_remove"), QJsonArray::fromStringList(tagsRemove));
    body.insert(QStringLiteral("hidden"), hidden);
    if (!mergedInto.trimmed().isEmpty())
        body.insert(QStringLiteral("merged_into"), mergedInto.trimmed());
    if (!notes.trimmed().isEmpty())
        body.insert(QStringLiteral("notes"), notes.trimmed());
    return body;
}

QStringList OverrideForm::effectiveTags(const QStringList &upstream) const
{
    // Upstream order comes first, then the added tags, with duplicates dropped. Upstream rock and
    // pop, with pop removed and jazz and rock added, gives rock, jazz.
    QStringList tags;
    for (const QString &tag : upstream)
        if (!tagsRemove.contains(tag) && !tags.contains(tag))
            tags << tag;
    for (const QString &tag : tagsAdd)
        if (!tags.contains(tag))
            tags << tag;
    return tags;
}

bool OverrideForm::addTag(const QString &text, const QStringList &upstream)
{
    // Lower-casing comes before the comparison, so "Rock" is refused when "rock" is already in
    // effect. False means that nothing changed.
    const QString tag = text.trimmed().toLower();
    if (tag.isEmpty() || effectiveTags(upstream).contains(tag) || tagsAdd.contains(tag))
        return false;
    tagsAdd << tag;
    // A tag must not be both added and removed. Adding back a removed upstream tag therefore lifts
    // the removal too, and effectiveTags() still lists it once.
    tagsRemove.removeAll(tag);
    return true;
}

void OverrideForm::toggleUpstreamTag(const QString &tag)
{
    // removeAll() returns how many entries it took out. Zero means the tag was not marked as
    // removed, so it is marked now; otherwise the call has just restored it.
    if (!tagsRemove.removeAll(tag))
        tagsRemove << tag;
}

void OverrideForm::removeAddedTag(const QString &tag)
{
    // Only the addition is withdrawn. An upstream tag of the same name stays in effect.
    tagsAdd.removeAll(tag);
}

QList<CompareRow> compareRows(const QJsonObject &raw, const QJsonObject &effective)
{
    static const QStringList fields{
        QStringLiteral("name"),    QStringLiteral("url"),        QStringLiteral("url_resolved"), QStringLiteral("homepage"),
        QStringLiteral("favicon"), QStringLiteral("country"),    QStringLiteral("countrycode"),  QStringLiteral("iso_3166_2"),
        QStringLiteral("state"),   QStringLiteral("region"),     QStringLiteral("city"),         QStringLiteral("language"),
        QStringLiteral("tags"),    QStringLiteral("codec"),      QStringLiteral("bitrate"),      QStringLiteral("votes"),
        QStringLiteral("clickcount"), QStringLiteral("description"), QStringLiteral("lastcheckok"), QStringLiteral("source")};
    const auto shown = [](const QJsonObject &o, const QString &key) {
        QJsonValue value = o.value(key);
        // The array form of the tags is preferred over the "tags" field when there is one.
        if (key == QLatin1String("tags") && o.value(QLatin1String("tags_arr")).isArray())
            value = o.value(QLatin1String("tags_arr"));
        if (value.isArray())
            return adminjson::textList(value).join(QStringLiteral(", "));
        // A comma-separated string is split and joined again, so "rock,pop" on one side equals the
        // array rock, pop on the other and is not reported as a difference.
        if (key == QLatin1String("tags"))
            return tagListOf(value).join(QStringLiteral(", "));
        return adminjson::anyText(value).value_or(QString());
    };
    QList<CompareRow> rows;
    for (const QString &field : fields) {
        CompareRow row{field, shown(raw, field), shown(effective, field)};
        // The displayed texts are compared, not the JSON values, so a missing field and an empty
        // one count as equal. Rows without a difference are returned as well.
        row.differs = row.raw != row.effective;
        rows << row;
    }
    return rows;
}

} // namespace wavelorn
