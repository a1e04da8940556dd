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
    auto run = [](QPointer<OwnStation> self, MyStationsNotifier *notifier, QString id) -> QCoro::Task<> {
        QString error;
        try {
            co_await notifier->remove(id);
        } catch (...) {
            error = errorText(std::current_exception());
        }
        if (!self)
            co_return;
        self->setBusy(false);
        if (error.isEmpty())
            Q_EMIT self->removed();
        else
            Q_EMIT self->failed(tr("Delete failed: %1").arg(error));
    };
    run(this, registry()->read(myStationsProvider.notifier()), m_stationuuid);
}

void OwnStation::toggle(const QVariant &station)
{
    if (!registry() || m_busy)
        return;
    if (m_copy) {
        remove();
        return;
    }
    if (!station.canConvert<RadioStation>())
        return;
    setBusy(true);
    auto run = [](QPointer<OwnStation> self, MyStationsNotifier *notifier, RadioStation added) -> QCoro::Task<> {
        QString error;
        try {
            co_await notifier->add(added);
        } catch (...) {
            error = errorText(std::current_exception());
        }
        if (!self)
            co_return;
        self->setBusy(false);
        if (error.isEmpty())
            Q_EMIT self->added();
        else
            Q_EMIT self->failed(tr("Save failed: %1").arg(error));
    };
    run(this, registry()->read(myStationsProvider.notifier()), station.value<RadioStation>());
}

} // namespace wavelorn
