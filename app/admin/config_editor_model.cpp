/*
 * Holds one configuration document and lets it be edited as form fields or as raw text, then saved
 * through the admin API. The form works on m_doc, while m_rawText is a separate text that reaches
 * m_doc through applyRaw, when the form is shown again or a save starts. Loading and saving are
 * coroutines whose successful answers go through apply, which replaces document, metadata and raw
 * text together. A higher m_revision tells the form to read its fields again, and m_dirty marks
 * edits not yet saved.
 */
#include "admin/config_editor_model.h"

#include "admin/admin_json.h"
#include "admin/admin_providers.h"
#include "admin/admin_text.h"
#include "admin/config_doc.h"
#include "config/config_providers.h"
#include "config/nav_config.h"
#include "config/remote_config.h"
#include "config/remote_config_notifier.h"
#include "config/theme_override.h"
#include "config/version_gate.h"
#include "platform/platform_providers.h"
#include "theme/neu_tokens.h"

#include <QJsonArray>

namespace wavelorn {

namespace {

QStringList pathOf(const QString &path)
{
    // Copy keys hold points themselves ("about.tagline"): one key under "copy".
    static const QString copy = QStringLiteral("copy.");
    // "copy.about.tagline" becomes ["copy", "about.tagline"], while "version.storeUrl.ios" becomes
    // three keys. chopped(1) drops the point from the prefix.
    if (path.startsWith(copy))
        return {copy.chopped(1), path.mid(copy.size())};
    return path.split(QLatin1Char('.'));
}

QVariantMap field(const QString &path, const QString &label, const QString &hint, const QString &kind = QStringLiteral("text"),
                  int lines = 1)
{
    return {{QStringLiteral("path"), path}, {QStringLiteral("label"), label}, {QStringLiteral("hint"), hint},
            {QStringLiteral("kind"), kind}, {QStringLiteral("lines"), lines}};
}

} // namespace

ConfigEditorModel::ConfigEditorModel(QObject *parent) : RegistryBound(parent) {}

void ConfigEditorModel::bind(Registry &registry)
{
    m_runningVersion = registry.read(packageInfoProvider).version;
    load();
}

void ConfigEditorModel::load()
{
    // m_loading is not tested here, because it starts as true and would block the first load from
    // bind. A load during a save is refused, since its answer could replace the document under the
    // save.
    if (!registry() || m_saving)
        return;
    runLoad();
}

QCoro::Task<> ConfigEditorModel::runLoad()
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    // The model holds the sole strong reference to the flag, so the weak one expires with the
    // model. After co_await it has to be tested before any member is touched, because this may be
    // gone.
    const std::weak_ptr<bool> alive = m_alive;
    m_loading = true;
    m_loadError.clear();
    Q_EMIT changed();
    std::optional<QJsonObject> answer;
    QString failure;
    try {
        answer = co_await api->configDoc();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    m_loading = false;
    if (answer)
        apply(*answer);
    else
        m_loadError = admintext::tr("Could not load config: %1").arg(failure);
    Q_EMIT changed();
}

void ConfigEditorModel::apply(const QJsonObject &answer)
{
    // toObject gives an empty object when "doc" is absent or not an object, so m_doc holds a value
    // from here on and hasDocument is true.
    m_doc = answer.value(QLatin1String("doc")).toObject();
    const QJsonValue meta = answer.value(QLatin1String("meta"));
    // Without a metadata object m_meta is empty, which metaLine reports as never saved.
    m_meta = meta.isObject() ? std::optional<QJsonObject>(meta.toObject()) : std::nullopt;
    m_rawText = configdoc::prettyText(*m_doc);
    m_dirty = false;
    ++m_revision;
    Q_EMIT rawTextChanged();
    Q_EMIT changed();
}

QString ConfigEditorModel::metaLine() const
{
    if (!m_meta)
        return admintext::tr("Never saved — clients run on compiled defaults.");
    const auto at = adminjson::time(m_meta->value(QLatin1String("updatedAt")));
    const QString when = at ? admintext::localMinute(at) : m_meta->value(QLatin1String("updatedAt")).toString();
    const QString by = m_meta->value(QLatin1String("updatedBy")).toString();
    return admintext::tr("Last saved %1 by %2").arg(when, by.isEmpty() ? QStringLiteral("?") : by);
}

void ConfigEditorModel::setRawText(const QString &text)
{
    // Stops a text view that writes back the text it has just received from marking the document
    // dirty.
    if (text == m_rawText)
        return;
    m_rawText = text;
    m_dirty = true;
    Q_EMIT rawTextChanged();
    Q_EMIT changed();
}

QString ConfigEditorModel::browseNote() const
{
    const QJsonValue sections = m_doc ? configdoc::valueAt(*m_doc, {QStringLiteral("nav"), QStringLiteral("browseSections")})
                                      : QJsonValue();
    const QString count = sections.isArray() ? QString::number(sections.toArray().size()) : admintext::tr("compiled");
    return admintext::tr("Browse sections (%1) are edited on the Raw JSON tab: ").arg(count)
        + QStringLiteral("{\"kind\": \"topVoted | countries | tags | tag | country\", \"title\"?: \"…\", \"source\"?: "
                         "\"tag name or country code\"}");
}

QString ConfigEditorModel::overridesNote() const
{
    const QJsonValue overrides = m_doc ? m_doc->value(QLatin1String("overrides")) : QJsonValue();
    return admintext::tr("Overrides (%1) are edited on the Raw JSON tab.").arg(overrides.isArray() ? overrides.toArray().size() : 0);
}

QVariantList ConfigEditorModel::flags() const
{
    QVariantList list;
    for (const QString &name : RemoteConfig::knownFlags())
        list.append(name);
    return list;
}

QVariantList ConfigEditorModel::versionFields() const
{
    return {field(QStringLiteral("version.minimum"), admintext::tr("Minimum (blocking below)"), admintext::tr("e.g. 1.3.50")),
            field(QStringLiteral("version.recommended"), admintext::tr("Recommended (nudge below)"), admintext::tr("e.g. 1.3.61")),
            field(QStringLiteral("version.message"), admintext::tr("Message"), admintext::tr("Shown on the update screen / nudge"))};
}

QVariantList ConfigEditorModel::storeFields() const
{
    QVariantList list;
    for (const char *platform : {"android", "ios", "macos", "windows", "linux", "web"}) {
        const QString name = QString::fromLatin1(platform);
        list.append(field(QStringLiteral("version.storeUrl.") + name, name,
                          VersionGate::builtInStoreUrl(name).value_or(QStringLiteral("—"))));
    }
    return list;
}

QVariantList ConfigEditorModel::copyFields() const
{
    QVariantList list;
    const QMap<QString, QString> &copy = RemoteConfig::defaultCopy();
    for (auto it = copy.cbegin(); it != copy.cend(); ++it)
        list.append(field(QStringLiteral("copy.") + it.key(), it.key(),
                          it.value().isEmpty() ? admintext::tr("(empty by default)") : it.value(), QStringLiteral("text"),
                          it.key() == QLatin1String("about.notice") ? 4 : 1));
    return list;
}

QVariantList ConfigEditorModel::tokenFields() const
{
    QVariantList list;
    // The hints come from a default-constructed NeuTokens, so they show built-in values, not those
    // in the document. Every listed name has to resolve in colorToken or sizeToken, since the
    // result is dereferenced.
    NeuTokens builtIn;
    for (const QString &name : NeuTokens::colorTokenNames())
        list.append(field(QStringLiteral("theme.tokens.") + name, name, colorText(*builtIn.colorToken(name)),
                          QStringLiteral("color")));
    for (const QString &name : NeuTokens::sizeTokenNames()) {
        const auto range = ThemeOverride::sizeRange(name);
        const QString label = range ? QStringLiteral("%1 (%2–%3)").arg(name, admintext::number(range->first),
                                                                       admintext::number(range->second))
                                    : name;
        list.append(field(QStringLiteral("theme.tokens.") + name, label, admintext::number(*builtIn.sizeToken(name)),
                          QStringLiteral("number")));
    }
    return list;
}

QVariantList ConfigEditorModel::paletteFields(const QString &brightness) const
{
    // Any text but "dark" selects the light palette, yet the same text becomes a key in each path,
    // so callers pass exactly "light" or "dark".
    NeuPalette palette = brightness == QLatin1String("dark") ? NeuPalette::defaultDark() : NeuPalette::defaultLight();
    QVariantList list;
    for (const QString &key : NeuPalette::keys())
        list.append(field(QStringLiteral("theme.%1.%2").arg(brightness, key), key, colorText(*palette.colorNamed(key)),
                          QStringLiteral("color")));
    return list;
}

QVariantList ConfigEditorModel::navFields() const
{
    return {field(QStringLiteral("nav.drawer"), admintext::tr("Drawer"), NavConfig::defaultDrawer().join(QStringLiteral(", ")),
                  QStringLiteral("ids")),
            field(QStringLiteral("nav.homeTabs"), admintext::tr("Home tabs"),
                  NavConfig::defaultHomeTabs().join(QStringLiteral(", ")), QStringLiteral("ids"))};
}

QString ConfigEditorModel::fieldText(const QString &path) const
{
    return m_doc ? configdoc::fieldText(configdoc::valueAt(*m_doc, pathOf(path))) : QString();
}

// The kind picks the converter; "color" takes the text branch, so an unfinished colour is stored
// as typed and swatch falls back to the built-in one. m_revision stays as it is, so the form does
// not re-read a field while it is being typed in, which could replace the typed text with its
// trimmed or converted form.
void ConfigEditorModel::setField(const QString &path, const QString &kind, const QString &text)
{
    if (!m_doc)
        return;
    std::optional<QJsonValue> value;
    if (kind == QLatin1String("number"))
        value = configdoc::numberValue(text);
    else if (kind == QLatin1String("ids"))
        value = configdoc::idListValue(text);
    else
        value = configdoc::textValue(text);
    // The comparison ignores edits that end in the same document, such as a trailing space that
    // gets trimmed.
    const QJsonObject before = *m_doc;
    configdoc::setDocPath(*m_doc, pathOf(path), value);
    if (*m_doc != before) {
        m_dirty = true;
        Q_EMIT changed();
    }
}

bool ConfigEditorModel::flagOn(const QString &name) const
{
    const QJsonValue value = m_doc ? configdoc::valueAt(*m_doc, {QStringLiteral("flags"), name}) : QJsonValue();
    // A flag is on unless the document holds a boolean false: missing, null or "false" as text all
    // count as on.
    return !(value.isBool() && !value.toBool());
}

void ConfigEditorModel::setFlag(const QString &name, bool on)
{
    if (!m_doc || flagOn(name) == on)
        return;
    // Turning a flag on removes its entry rather than writing true, and the last removal takes the
    // empty "flags" object with it.
    configdoc::setDocPath(*m_doc, {QStringLiteral("flags"), name}, on ? std::nullopt : std::optional<QJsonValue>(false));
    m_dirty = true;
    ++m_revision;
    Q_EMIT changed();
}

QColor ConfigEditorModel::swatch(const QString &path, const QString &builtIn) const
{
    if (swatchServed(path))
        return *parseColorText(configdoc::valueAt(*m_doc, pathOf(path)));
    return parseColorText(QJsonValue(builtIn)).value_or(QColor());
}

bool ConfigEditorModel::swatchServed(const QString &path) const
{
    return m_doc && parseColorText(configdoc::valueAt(*m_doc, pathOf(path))).has_value();
}

// The raw text is written afresh from m_doc, so edits made in the form appear in it. m_rawShowing
// then tells save and showForm that the text has to be parsed back first.
void ConfigEditorModel::showRaw()
{
    if (!m_doc)
        return;
    const bool wasDirty = m_dirty;
    m_rawText = configdoc::prettyText(*m_doc);
    m_rawShowing = true;
    m_dirty = wasDirty;
    Q_EMIT rawTextChanged();
    Q_EMIT changed();
}

bool ConfigEditorModel::applyRaw()
{
    try {
        // parseRaw throws before anything is assigned, so a bad text leaves m_doc and m_revision
        // unchanged.
        const QJsonObject parsed = configdoc::parseRaw(m_rawText);
        if (!m_doc || parsed != *m_doc)
            m_dirty = true;
        m_doc = parsed;
        ++m_revision;
        Q_EMIT changed();
        return true;
    } catch (const AppError &error) {
        Q_EMIT notice(admintext::tr("Raw JSON: %1").arg(error.message()), 4000);
        return false;
    }
}

bool ConfigEditorModel::showForm()
{
    if (!m_rawShowing)
        return true;
    if (!applyRaw())
        return false;
    m_rawShowing = false;
    Q_EMIT changed();
    return true;
}

void ConfigEditorModel::save(bool confirmed)
{
    if (!registry() || !m_doc || m_loading || m_saving)
        return;
    // Raw edits live in m_rawText alone until they are applied; without this step the older m_doc
    // would be sent.
    if (m_rawShowing && !applyRaw())
        return;
    const QString minimum = configdoc::valueAt(*m_doc, {QStringLiteral("version"), QStringLiteral("minimum")}).toString();
    // With minimum "1.3.61" and running version "1.3.50" the signal goes out, and nothing is sent
    // until save is called again with true. A text that is not a version skips the question.
    if (!confirmed && isVersionText(minimum) && isVersionText(m_runningVersion)
        && compareVersions(minimum, m_runningVersion) > 0) {
        Q_EMIT minimumAboveRunning(minimum, m_runningVersion);
        return;
    }
    runSave(confirmed);
}

QCoro::Task<> ConfigEditorModel::runSave(bool force)
{
    std::shared_ptr<AdminApi> api = registry()->read(adminApiProvider);
    RemoteConfigNotifier *remote = registry()->read(remoteConfigProvider.notifier());
    QPointer<RemoteConfigNotifier> remoteGuard(remote);
    const std::weak_ptr<bool> alive = m_alive;
    // A copy, so the request carries the document as it was when the save began.
    const QJsonObject doc = *m_doc;
    m_saving = true;
    Q_EMIT changed();
    std::optional<QJsonObject> answer;
    QString failure;
    int duration = 4000;
    try {
        answer = co_await api->putConfigDoc(doc, force);
    } catch (const AdminApiException &error) {
        // Status 400 is shown as a rejection of the document; other API errors show their own
        // text, and both stay for 8000 ms rather than 4000.
        failure = error.status() == 400 ? admintext::tr("Rejected: %1").arg(error.error()) : error.error();
        duration = 8000;
    } catch (...) {
        failure = admintext::tr("Save failed: %1").arg(errorText(std::current_exception()));
    }
    if (alive.expired())
        co_return;
    m_saving = false;
    // A failed save leaves m_doc and m_dirty untouched, so the edits stay and can be sent again.
    if (!answer) {
        Q_EMIT changed();
        Q_EMIT notice(failure, duration);
        co_return;
    }
    const bool raw = m_rawShowing;
    apply(*answer);
    m_rawShowing = raw;
    Q_EMIT changed();
    Q_EMIT notice(admintext::tr("Config saved"), 4000);
    // Comes last, since the model may be gone when the refresh returns and no member is touched
    // after it.
    if (remoteGuard)
        co_await remoteGuard->refresh();
}

} // namespace wavelorn
