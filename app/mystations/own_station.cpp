/*
 * Tracks whether one station is in the listener's own list and adds or removes it. refresh() looks
 * up the copy when the list or the id changes; remove() and toggle() set the busy flag, start the
 * change on the notifier and leave the rest to finish(), which clears the flag and emits one
 * outcome signal.
 */
#include "mystations/own_station.h"

#include "mystations/my_stations_providers.h"

#include <QPointer>

namespace wavelorn {

OwnStation::OwnStation(QObject *parent) : RegistryBound(parent) {}

void OwnStation::setStationuuid(const QString &id)
{
    if (id == m_stationuuid)
        return;
    m_stationuuid = id;
    refresh();
}

QVariant OwnStation::copy() const
{
    return m_copy ? QVariant::fromValue(*m_copy) : QVariant();
}

void OwnStation::refresh()
{
    std::optional<RadioStation> copy;
    if (registry() && !m_stationuuid.isEmpty())
        copy = registry()->read(myStationsProvider.notifier())->find(m_stationuuid);
    // Compared field by field: an edit keeps the id.
    const bool same = copy.has_value() == m_copy.has_value() && (!copy || copy->identical(*m_copy));
    // Stored before the signal, so that a handler calling copy() gets the new one.
    m_copy = std::move(copy);
    if (!same)
        Q_EMIT changed();
}

void OwnStation::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void OwnStation::bind(Registry &registry)
{
    m_list = registry.listen(myStationsProvider, [this](const auto &, const auto &) { refresh(); });
    refresh();
}

void OwnStation::remove()
{
    if (!registry() || m_busy)
        return;
    setBusy(true);
    finish(this, registry()->read(myStationsProvider.notifier())->remove(m_stationuuid), &OwnStation::removed,
           tr("Delete failed: %1"));
}

void OwnStation::toggle(const QVariant &station)
{
    if (!registry() || m_busy)
        return;
    // Handled before setBusy(), because remove() returns at once while the flag is set.
    if (m_copy) {
        remove();
        return;
    }
    if (!station.canConvert<RadioStation>())
        return;
    setBusy(true);
    finish(this, registry()->read(myStationsProvider.notifier())->add(station.value<RadioStation>()), &OwnStation::added,
           tr("Save failed: %1"));
}

// Static with a guarded pointer, as the object may be destroyed while the change is under way. The
// change includes the reload, so the busy flag lasts until that has ended.
QCoro::Task<> OwnStation::finish(QPointer<OwnStation> self, QCoro::Task<> change, void (OwnStation::*done)(),
                                 QString failure)
{
    QString error;
    try {
        co_await change;
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared first, so that a handler of the outcome signal can start another change.
    self->setBusy(false);
    if (error.isEmpty())
        Q_EMIT(self.data()->*done)();
    else
        Q_EMIT self->failed(failure.arg(error));
}

} // namespace wavelorn
