#pragma once

#include "catalogue/radio_station.h"
#include "core/async_value.h"
#include "core/notifier.h"
#include "core/registry.h"
#include "core/single_flight.h"

#include <QCoro/QCoroTask>

namespace wavelorn {

class MyStationsApi;

using MyStationsState = AsyncValue<QList<RadioStation>>;

// The listener's own stations as the service keeps them. Starts as an empty list and loads when
// made while signed in and on every sign-in; signing out empties it again, so that nobody
// else's stations show as "yours".
class MyStationsNotifier : public Notifier<MyStationsState>
{
    Q_OBJECT
public:
    explicit MyStationsNotifier(Registry &registry);

    // One load at a time: a call while one runs waits for that one. Signed out: an empty list.
    QCoro::Task<> load();
    // Each changes the service's list, then loads it again. Signed out they raise "Not signed
    // in" (nothing is sent); the service's refusals are raised as they come.
    QCoro::Task<> add(RadioStation station);
    QCoro::Task<> update(RadioStation station);
    QCoro::Task<> remove(QString stationuuid);

    // The last list that arrived, kept while a reload runs (so an open detail screen keeps the
    // listener's copy in between); empty when signed out.
    const QList<RadioStation> &known() const { return m_known; }
    // The listener's copy of a station, when the last list holds one.
    std::optional<RadioStation> find(const QString &stationuuid) const;

protected:
    void onDispose() override;

private:
    std::optional<QString> accessToken() const;
    QString requireToken() const;
    std::shared_ptr<MyStationsApi> api() const;
    QCoro::Task<> fetch();
    void publishList(QList<RadioStation> stations);

    Registry &m_registry;
    SingleFlight<void> m_load;
    Subscription m_account;
    bool m_signedIn = false;
    QList<RadioStation> m_known;
};

} // namespace wavelorn
