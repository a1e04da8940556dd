/*
 * Declares the object a QML screen binds to for editing one station. Setting the uuid starts the
 * load, and the properties then read from the stored answer and the form. Apart from uuid they
 * share one changed() signal, so a single emission makes QML read them all again. Messages for the
 * user go out through notice(), not through a property.
 */
#pragma once

#include "admin/override_form.h"
#include "core/qml_registry.h"

#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QVariantList>

#include <memory>

namespace wavelorn {

// The station editor ("Edit station") for one uuid: the inspector's raw and effective data and
// the override form, seeded from the current override on the first answer.
class StationEditorModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QStringList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString healthLine READ healthLine NOTIFY changed)
    Q_PROPERTY(QString userLine READ userLine NOTIFY changed)
    Q_PROPERTY(QString duplicatesLine READ duplicatesLine NOTIFY changed)
    // Each {field, raw, effective, differs}
    Q_PROPERTY(QVariantList compare READ compare NOTIFY changed)
    // Each {key, label, hint, lines}
    Q_PROPERTY(QVariantList textFields READ textFields NOTIFY changed)
    // Each {tag, on}: the station's own tags, and the added ones.
    Q_PROPERTY(QVariantList upstreamTags READ upstreamTags NOTIFY changed)
    Q_PROPERTY(QStringList addedTags READ addedTags NOTIFY changed)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY changed)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
public:
    explicit StationEditorModel(QObject *parent = nullptr);

    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid);
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    bool busy() const { return m_busy; }
    // False until the form has been seeded, since before that there is nothing to compare with.
    bool dirty() const { return m_seeded && !(m_form == m_seed); }
    QString name() const;
    QStringList chips() const;
    QString healthLine() const;
    QString userLine() const;
    QString duplicatesLine() const;
    QVariantList compare() const;
    QVariantList textFields() const;
    QVariantList upstreamTags() const;
    QStringList addedTags() const { return m_form.tagsAdd; }
    bool hidden() const { return m_form.hidden; }
    void setHidden(bool hidden);
    // Goes up only when the form is filled from an answer, not on edits, so a view can tell when
    // to read its field texts again.
    int revision() const { return m_revision; }
    bool playing() const;
    const OverrideForm &form() const { return m_form; }

    // key: one of the twelve text fields, "geo_lat", "geo_long", "merged_into" or "notes".
    Q_INVOKABLE QString fieldText(const QString &key) const;
    Q_INVOKABLE void setFieldText(const QString &key, const QString &text);
    Q_INVOKABLE bool addTag(const QString &text);
    Q_INVOKABLE void toggleTag(const QString &tag);
    Q_INVOKABLE void removeAddedTag(const QString &tag);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void save();
    Q_INVOKABLE void clearOverride();
    Q_INVOKABLE void listen();

Q_SIGNALS:
    void uuidChanged();
    void changed();
    // The model passes 2000 for a success and 4000 for a failure.
    void notice(const QString &text, int durationMs);

protected:
    void bind(Registry &registry) override;

private:
    void follow();
    QStringList upstream() const;
    QCoro::Task<> runSave(QJsonObject body);
    QCoro::Task<> runClear();

    QString m_uuid;
    // Starts true so that a view shows loading, not an empty station, before the first answer.
    bool m_loading = true;
    QString m_error;
    bool m_busy = false;
    bool m_seeded = false;
    int m_revision = 0;
    // The last answer that carried a value; it is kept through later loads and errors.
    QJsonObject m_inspector;
    OverrideForm m_form;
    // What the form is compared with to decide dirty(); set together with m_form on seeding.
    OverrideForm m_seed;
    Subscription m_subscription;
    // Kept apart from m_subscription so that changing the station replaces that one and leaves the
    // player's alone.
    Subscription m_playerSubscription;
    // Lifetime marker for the coroutines, which hold it weakly. It must never be copied into
    // another strong pointer, or they would take a destroyed model for a living one.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace wavelorn
