#pragma once

#include "catalogue/station_array_model.h"
#include "core/qml_registry.h"

#include <QQmlEngine>

namespace wavelorn {

// The "My Stations" tab: what its body shows, the filtered rows, and loading on sign-in. While
// it exists, the list is loaded at once and again whenever the listener signs in.
class MyStationsSource : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(wavelorn::MyStationsSource::Body body READ body NOTIFY changed)
    Q_PROPERTY(wavelorn::StationArrayModel *model READ model CONSTANT)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY changed)
    Q_PROPERTY(bool showsFilter READ showsFilter NOTIFY changed)
    Q_PROPERTY(bool reloading READ reloading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The centred text of the body when it shows no rows; "" while it shows rows or progress.
    Q_PROPERTY(QString message READ message NOTIFY changed)
public:
    // SignedOut: the sign-in text. Progress: loading with nothing to show yet. Empty: the
    // listener has no stations. NoMatches: the filter keeps none.
    enum class Body { SignedOut, Progress, Error, Empty, NoMatches, List };
    Q_ENUM(Body)

    explicit MyStationsSource(QObject *parent = nullptr);

    Body body() const;
    StationArrayModel *model() const { return m_model; }
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    bool showsFilter() const { return !m_all.isEmpty(); }
    bool reloading() const { return m_loading && m_hasData; }
    QString errorText() const { return m_error; }
    QString message() const;

    // Pull to refresh.
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void changed();

protected:
    void bind(Registry &registry) override;

private:
    void updateRows();

    StationArrayModel *m_model;
    QList<RadioStation> m_all;
    QString m_filterText;
    bool m_signedIn = false;
    bool m_hasData = false;
    bool m_loading = false;
    QString m_error;
    Subscription m_list;
    Subscription m_account;
};

} // namespace wavelorn
