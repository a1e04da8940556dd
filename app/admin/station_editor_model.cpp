/*
 * Loads one station's inspector data, exposes it as display text and lists, and holds an editable
 * override form beside it. Data comes in through the subscription made in follow(), which stores
 * the answer and seeds the form from its "override" part; the getters then compute from that
 * stored answer on each call. Edits touch only the form until save() sends it whole or
 * clearOverride() deletes the override. Both run as coroutines guarded by the same busy flag, and
 * on success they invalidate the inspector provider and the cached catalogue lists.
 */
#include "admin/station_editor_model.h"

#include "admin/admin_json.h"
#include "admin/admin_providers.h"
#include "admin/admin_text.h"
#include "admin/playing_station.h"
#include "catalogue/radio_providers.h"
#include "catalogue/radio_station.h"
#include "playback/audio_notifier.h"

#include <QJsonArray>

namespace wavelorn {

namespace {

// An override changes what the browse screens list: their cached lists are loaded again.
void catalogueChanged(Registry &registry)
{
    registry.invalidate(topVotedProvider);
    registry.invalidate(countriesProvider);
    registry.invalidate(tagsProvider);
}

// A missing key, a null or a value of another type comes back as an empty object, so callers can
// read fields from the result without checking it first.
QJsonObject part(const QJsonObject &inspector, const char *key)
{
    return inspector.value(QLatin1String(key)).toObject();
}

} // namespace

StationEditorModel::StationEditorModel(QObject *parent) : RegistryBound(parent) {}

// The uuid may have been set before the registry was there; setUuid() could not subscribe then, so
// follow() is called again here. The player subscription does not depend on the uuid and is made
// once per bind.
void StationEditorModel::bind(Registry &registry)
{
    m_playerSubscription = registry.listenSelect(audioPlayerProvider, &playingStationId,
                                                          [this](const auto &, const auto &) { Q_EMIT changed(); });
    follow();
}

// Clearing m_seeded makes the first value for the new station fill the form. Until that value
// arrives dirty() is false, so the old station's form does not count as an unsaved edit.
void StationEditorModel::setUuid(const QString &uuid)
{
    if (uuid == m_uuid)
        return;
    m_uuid = uuid;
    m_seeded = false;
    Q_EMIT uuidChanged();
    follow();
}

// Needs both a registry and a uuid and does nothing without them. bind() and setUuid() both call
// it, so the two may come in either order.
void StationEditorModel::follow()
{
    if (!registry() || m_uuid.isEmpty())
        return;
    m_subscription = registry()->listen(
        stationInspectorProvider(m_uuid),
        [this](const auto &, const AsyncValue<QJsonObject> &next) {
            m_loading = next.isLoading();
            m_error = next.hasError() ? admintext::tr("Error: %1").arg(next.errorMessage()) : QString();
            // Without a value, as during a load or after an error, the last inspector data stays
            // in place and only the loading and error fields change.
            if (const QJsonObject *inspector = next.valueOrNull()) {
                m_inspector = *inspector;
                // The form is filled once per seeding. Later values for the same station refresh
                // the raw and effective data but leave alone what the administrator has typed.
                if (!m_seeded) {
                    m_seed = OverrideForm::fromOverride(part(m_inspector, "override"));
                    m_form = m_seed;
                    m_seeded = true;
                    ++m_revision;
                }
            }
            Q_EMIT changed();
        },
        true);
}

QString StationEditorModel::name() const
{
    const QString name = part(m_inspector, "effective").value(QLatin1String("name")).toString();
    return name.isEmpty() ? admintext::tr("(no name)") : name;
}

// Empty until inspector data is there. After that the source and listed chips are present in each
// case, with "?" for an unknown source, and the others follow only when they apply.
QStringList StationEditorModel::chips() const
{
    if (m_inspector.isEmpty())
        return {};
    const QJsonObject raw = part(m_inspector, "raw");
    const QJsonObject effective = part(m_inspector, "effective");
    QStringList chips{admintext::tr("source %1").arg(adminjson::anyText(raw.value(QLatin1String("source"))).value_or(QStringLiteral("?"))),
                      effective.value(QLatin1String("listed")).toBool() ? admintext::tr("listed") : admintext::tr("unlisted")};
    // Tests the type and not just the key, because a null "override" means the station has none.
    if (m_inspector.value(QLatin1String("override")).isObject())
        chips << admintext::tr("overridden");
    if (effective.value(QLatin1String("hidden")).toBool())
        chips << admintext::tr("hidden");
    const QString merged = effective.value(QLatin1String("merged_into")).toString();
    if (!merged.isEmpty())
        chips << admintext::tr("merged → %1").arg(merged);
    return chips;
}

// Builds the line from left to right and leaves out each part whose value is absent. With status
// "ok", http_status 200 and fail_count 3 but no times it reads "health ok (200) · 3 consecutive
// failures"; a fail_count of 0 adds nothing.
QString StationEditorModel::healthLine() const
{
    const QJsonObject health = part(m_inspector, "health");
    if (health.isEmpty())
        return QString();
    QString line = admintext::tr("health %1").arg(adminjson::anyText(health.value(QLatin1String("status"))).value_or(QStringLiteral("?")));
    if (const auto status = adminjson::anyText(health.value(QLatin1String("http_status"))))
        line += QStringLiteral(" (%1)").arg(*status);
    if (const auto checked = adminjson::time(health.value(QLatin1String("checked_at"))))
        line += admintext::tr(" · checked %1").arg(admintext::localMinute(checked));
    if (const auto ok = adminjson::time(health.value(QLatin1String("last_ok_at"))))
        line += admintext::tr(" · last ok %1").arg(admintext::localMinute(ok));
    if (const qint64 failures = adminjson::integer(health.value(QLatin1String("fail_count"))); failures > 0)
        line += admintext::tr(" · %1 consecutive failures").arg(failures);
    return line;
}

QString StationEditorModel::userLine() const
{
    const QJsonValue mine = m_inspector.value(QLatin1String("my_station"));
    if (!mine.isObject())
        return QString();
    const QJsonValue promoted = mine.toObject().value(QLatin1String("promoted_to"));
    // A null, a missing key and an empty string all count as not promoted; any other value counts
    // as promoted.
    const bool isPromoted = !(promoted.isNull() || promoted.isUndefined() || promoted == QJsonValue(QString()));
    return admintext::tr("user station") + (isPromoted ? admintext::tr(" · promoted") : QString());
}

// A missing list has size 0 and gives no line. One entry reads "1 duplicate merged into this
// station", three read "3 duplicates merged into this station".
QString StationEditorModel::duplicatesLine() const
{
    const qsizetype n = m_inspector.value(QLatin1String("merged_duplicates")).toArray().size();
    if (n == 0)
        return QString();
    return admintext::tr("%1 duplicate%2 merged into this station").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// Turns each row into a map so that QML can read the cells by key, as CompareRow itself declares
// no properties.
QVariantList StationEditorModel::compare() const
{
    QVariantList rows;
    for (const CompareRow &row : compareRows(part(m_inspector, "raw"), part(m_inspector, "effective")))
        rows.append(QVariantMap{{QStringLiteral("field"), row.field},
                                {QStringLiteral("raw"), row.raw},
                                {QStringLiteral("effective"), row.effective},
                                {QStringLiteral("differs"), row.differs}});
    return rows;
}

// The hint is the raw value, so an empty field shows what the station has without an override. The
// current text is not part of the map; it is read through fieldText() with the same key.
QVariantList StationEditorModel::textFields() const
{
    const QJsonObject raw = part(m_inspector, "raw");
    QVariantList fields;
    for (const QString &key : OverrideForm::textKeys())
        fields.append(QVariantMap{{QStringLiteral("key"), key},
                                  {QStringLiteral("label"), OverrideForm::label(key)},
                                  {QStringLiteral("hint"), adminjson::anyText(raw.value(key)).value_or(QString())},
                                  {QStringLiteral("lines"), key == QLatin1String("description") ? 3 : 1}});
    return fields;
}

// Read from the raw data, not the effective data: a tag the override removes must still be listed,
// or it could not be switched on again.
QStringList StationEditorModel::upstream() const
{
    const QJsonObject raw = part(m_inspector, "raw");
    return tagListOf(raw.value(QLatin1String("tags")));
}

QVariantList StationEditorModel::upstreamTags() const
{
    QVariantList tags;
    for (const QString &tag : upstream())
        tags.append(QVariantMap{{QStringLiteral("tag"), tag}, {QStringLiteral("on"), !m_form.tagsRemove.contains(tag)}});
    return tags;
}

// The four special keys have their own form members and the rest are looked up in the texts map. A
// key that is not in the map gives an empty string.
QString StationEditorModel::fieldText(const QString &key) const
{
    if (key == QLatin1String("geo_lat"))
        return m_form.latitude;
    if (key == QLatin1String("geo_long"))
        return m_form.longitude;
    if (key == QLatin1String("merged_into"))
        return m_form.mergedInto;
    if (key == QLatin1String("notes"))
        return m_form.notes;
    return m_form.texts.value(key);
}

void StationEditorModel::setFieldText(const QString &key, const QString &text)
{
    // Writing back the text already held ends here, which keeps a field bound in both directions
    // from signalling without end.
    if (fieldText(key) == text)
        return;
    if (key == QLatin1String("geo_lat"))
        m_form.latitude = text;
    else if (key == QLatin1String("geo_long"))
        m_form.longitude = text;
    else if (key == QLatin1String("merged_into"))
        m_form.mergedInto = text;
    else if (key == QLatin1String("notes"))
        m_form.notes = text;
    else if (OverrideForm::textKeys().contains(key))
        m_form.texts.insert(key, text);
    Q_EMIT changed();
}

// Returns false, with no signal, when the form refuses the tag, for instance because the station
// already has it.
bool StationEditorModel::addTag(const QString &text)
{
    if (!m_form.addTag(text, upstream()))
        return false;
    Q_EMIT changed();
    return true;
}

void StationEditorModel::toggleTag(const QString &tag)
{
    m_form.toggleUpstreamTag(tag);
    Q_EMIT changed();
}

void StationEditorModel::removeAddedTag(const QString &tag)
{
    m_form.removeAddedTag(tag);
    Q_EMIT changed();
}

// The check for an unchanged value stops a two-way binding from looping through changed().
void StationEditorModel::setHidden(bool hidden)
{
    if (hidden == m_form.hidden)
        return;
    m_form.hidden = hidden;
    Q_EMIT changed();
}

// Drops unsaved edits: with m_seeded cleared, the next value overwrites the form. The flag is
// cleared before the invalidation so that a value delivered straight away already finds it false.
void StationEditorModel::reload()
{
    if (!registry() || m_uuid.isEmpty())
        return;
    m_seeded = false;
    registry()->invalidate(stationInspectorProvider(m_uuid));
}

void StationEditorModel::save()
{
    if (!registry() || m_busy || m_uuid.isEmpty())
        return;
    // The form keeps the text as typed, so spaces are trimmed before the comparison; a pasted uuid
    // with a trailing blank is still recognised as this station.
    if (m_form.mergedInto.trimmed() == m_uuid) {
        Q_EMIT notice(admintext::tr("Save failed: %1").arg(admintext::tr("a station cannot be merged into itself")), 4000);
        return;
    }
    try {
        // toJson() runs before the coroutine starts, so when it raises an error nothing has been
        // sent and m_busy is still false. Failures of the request itself are handled inside
        // runSave().
        runSave(m_form.toJson());
    } catch (const AppError &error) {
        Q_EMIT notice(admintext::tr("Save failed: %1").arg(error.message()), 4000);
    }
}

// The body is taken by value because the coroutine outlives the caller's expression; a reference
// would dangle after the first suspension. The uuid is copied for a similar reason: m_uuid may
// change while the request runs, and the invalidation below must concern the station that was
// saved.
QCoro::Task<> StationEditorModel::runSave(QJsonObject body)
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    // The model holds the only strong pointer to m_alive, so this weak pointer expires when the
    // model is destroyed.
    const std::weak_ptr<bool> alive = m_alive;
    const QString uuid = m_uuid;
    m_busy = true;
    Q_EMIT changed();
    std::optional<QJsonObject> answer;
    QString failure;
    try {
        answer = co_await api->putOverride(uuid, body);
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    // Has to come before any member is touched, on success and on failure alike, because the model
    // may have gone during the wait.
    if (alive.expired())
        co_return;
    m_busy = false;
    if (!answer) {
        Q_EMIT changed();
        Q_EMIT notice(admintext::tr("Save failed: %1").arg(failure), 4000);
        co_return;
    }
    const QJsonValue saved = answer->value(QLatin1String("override"));
    // An answer with a null or absent "override" means the service now holds none, as can follow
    // from saving a form; the notice then says cleared instead of saved.
    const bool cleared = saved.isNull() || saved.isUndefined();
    m_seed = m_form;
    // m_seeded stays true, so the fresh answer updates the raw and effective data without filling
    // the form again.
    registry()->invalidate(stationInspectorProvider(uuid));
    catalogueChanged(*registry());
    Q_EMIT changed();
    Q_EMIT notice(cleared ? admintext::tr("Override cleared") : admintext::tr("Override saved"), 2000);
}

void StationEditorModel::clearOverride()
{
    if (registry() && !m_busy && !m_uuid.isEmpty())
        runClear();
}

// Follows the same pattern as runSave(): the uuid is copied, the alive check precedes any member
// access, and m_busy is reset on both outcomes. A separate flag records success because the call's
// result is not used.
QCoro::Task<> StationEditorModel::runClear()
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    const std::weak_ptr<bool> alive = m_alive;
    const QString uuid = m_uuid;
    m_busy = true;
    Q_EMIT changed();
    QString failure;
    bool done = false;
    try {
        co_await api->deleteOverride(uuid);
        done = true;
    } catch (...) {
        failure = wavelorn::errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    m_busy = false;
    if (!done) {
        Q_EMIT changed();
        Q_EMIT notice(admintext::tr("Clear failed: %1").arg(failure), 4000);
        co_return;
    }
    // The form follows the station's new state: an empty override.
    m_seeded = false;
    registry()->invalidate(stationInspectorProvider(uuid));
    catalogueChanged(*registry());
    Q_EMIT changed();
}

// The uuid must be tested for emptiness first: playingStationId() gives "" when nothing runs,
// which would otherwise equal an unset uuid and report playing.
bool StationEditorModel::playing() const
{
    return registry() && !m_uuid.isEmpty() && playingStationId(registry()->read(audioPlayerProvider)) == m_uuid;
}

// Acts as a toggle: it stops the player when this station runs and starts the station otherwise.
// It plays the effective data, so a stream address replaced by the override is the one heard.
void StationEditorModel::listen()
{
    if (!registry() || m_inspector.isEmpty())
        return;
    AudioNotifier *player = registry()->read(audioPlayerProvider.notifier());
    if (playing()) {
        player->stopPlayback();
        return;
    }
    QJsonObject effective = part(m_inspector, "effective");
    // playing() compares the player's station uuid with m_uuid, so a record without one is given
    // it here; without that the button could not turn into Stop. The insertion changes a local
    // copy, not m_inspector.
    if (effective.value(QLatin1String("stationuuid")).toString().isEmpty())
        effective.insert(QStringLiteral("stationuuid"), m_uuid);
    try {
        player->playStation(RadioStation::fromJson(effective));
    } catch (const AppError &error) {
        Q_EMIT notice(error.message(), 4000);
    }
}

} // namespace wavelorn
