#pragma once

#include "catalogue/station_array_model.h"
#include "core/qml_registry.h"

#include <QQmlEngine>

namespace wavelorn {

// The top voted stations for the browse tab. Rows stay while a reload runs, so the tab can
// show a thin progress line above them instead of starting over.
class TopVotedSource : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(wavelorn::StationArrayModel *model READ model CONSTANT)
    Q_PROPERTY(wavelorn::TopVotedSource::Body body READ body NOTIFY changed)
    Q_PROPERTY(bool reloading READ reloading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Under an empty list: "Searching…" while loading, else "No stations found".
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
public:
    // Progress while there is no data yet, the error when none came, else the list.
    enum class Body { Progress, Error, List };
    Q_ENUM(Body)

    explicit TopVotedSource(QObject *parent = nullptr);

    StationArrayModel *model() const { return m_model; }
    Body body() const;
    bool reloading() const { return m_hasData && m_loading; }
    QString errorText() const { return m_error; }
    QString emptyText() const;

    // Reads the provider again (a pull to refresh).
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void changed();

protected:
    void bind(Registry &registry) override;

private:
    StationArrayModel *m_model;
    bool m_hasData = false;
    bool m_loading = true;
    QString m_error;
    Subscription m_subscription;
};

} // namespace wavelorn
