/*
 * Backs the add/edit screen: setStation() loads the form, the field properties change it, and
 * save() or discover() sends it off. Both requests run as coroutines that hold the model through a
 * QPointer, since the screen can close before the answer comes. Each has its own busy flag, and
 * both report failure through failed().
 */
#include "mystations/station_edit_model.h"

#include "account/account_providers.h"
#include "mystations/my_stations_providers.h"

#include <QPointer>

namespace wavelorn {

StationEditModel::StationEditModel(QObject *parent) : RegistryBound(parent)
{
    // canDiscover depends on the website text but notifies through busyChanged, so each form
    // change must be passed on or its bindings would go stale.
    connect(this, &StationEditModel::formChanged, this, &StationEditModel::busyChanged);
}

QVariant StationEditModel::station() const
{
    return m_station ? QVariant::fromValue(*m_station) : QVariant();
}

void StationEditModel::setStation(const QVariant &station)
{
    if (station.canConvert<RadioStation>() && !station.isNull())
        m_station = station.value<RadioStation>();
    else
        m_station.reset();
    // The whole form is replaced, so edits not yet saved are lost when a station is set.
    m_form = m_station ? StationEditForm::of(*m_station) : StationEditForm{};
    Q_EMIT stationChanged();
    Q_EMIT formChanged();
}

QString StationEditModel::title() const
{
    return editing() ? tr("Edit Station") : tr("Add Station");
}

QString StationEditModel::saveLabel() const
{
    return editing() ? tr("Save") : tr("Add Station");
}

QVariantList StationEditModel::candidates() const
{
    QVariantList list;
    for (const StreamCandidate &candidate : m_candidates)
        list.append(QVariant::fromValue(candidate));
    return list;
}

void StationEditModel::setBusy(bool &flag, bool value)
{
    // The flag is m_saving or m_discovering, passed by reference because both share one signal.
    if (flag == value)
        return;
    flag = value;
    Q_EMIT busyChanged();
}

void StationEditModel::save()
{
    if (m_saving || !registry())
        return;
    const QString required = tr("Required");
    // Both fields are checked before returning, so two missing texts show two errors at once, and
    // a corrected field loses its old error.
    m_nameError = m_form.nameMissing() ? required : QString();
    m_streamUrlError = m_form.streamUrlMissing() ? required : QString();
    Q_EMIT errorsChanged();
    if (!m_nameError.isEmpty() || !m_streamUrlError.isEmpty())
        return;

    // Mode and station are fixed here and passed by value, so typing during the wait does not
    // alter what is being saved.
    const bool editing = m_station.has_value();
    const RadioStation station = editing ? m_form.applyTo(*m_station) : m_form.newStation(m_newId());
    setBusy(m_saving, true);
    // The lambda captures nothing: its parameters are copied into the coroutine frame, while
    // captures would die with the lambda object at the first suspension.
    auto run = [](QPointer<StationEditModel> self, MyStationsNotifier *notifier, RadioStation station,
                  bool editing) -> QCoro::Task<> {
        QString error;
        try {
            if (editing)
                co_await notifier->update(station);
            else
                co_await notifier->add(station);
        } catch (...) {
            error = errorText(std::current_exception());
        }
        if (!self)
            co_return;
        // The flag falls before the signals go out, so a handler of failed() can already save
        // again.
        self->setBusy(self->m_saving, false);
        if (error.isEmpty())
            Q_EMIT self->saved();
        else
            Q_EMIT self->failed(tr("Save failed: %1").arg(error));
    };
    run(this, registry()->read(myStationsProvider.notifier()), station, editing);
}

void StationEditModel::discover()
{
    if (!canDiscover() || !registry())
        return;
    setBusy(m_discovering, true);
    auto run = [](QPointer<StationEditModel> self, Registry *registry, QString website) -> QCoro::Task<> {
        QString error;
        StreamDiscoveryResult result;
        try {
            // The registry is read only before the first suspension. A missing token is thrown so
            // that it takes the same path as a failed request.
            const std::optional<QString> token = registry->read(storeProvider).accessToken;
            if (!token)
                throw AppError(tr("Not signed in"));
            // The shared pointer in the coroutine frame keeps the api alive during the wait.
            const std::shared_ptr<MyStationsApi> api = registry->read(myStationsApiProvider);
            result = co_await api->discoverStream(*token, website);
        } catch (...) {
            error = errorText(std::current_exception());
        }
        if (!self)
            co_return;
        self->setBusy(self->m_discovering, false);
        if (!error.isEmpty()) {
            Q_EMIT self->failed(tr("Discovery failed: %1").arg(error));
            co_return;
        }
        // Name and icon are used even when no stream was found. One stream is applied directly,
        // while two or more wait for chooseCandidate().
        self->m_form.applyMetadata(result);
        if (result.streams.size() == 1)
            self->m_form.applyCandidate(result.streams.constFirst());
        Q_EMIT self->formChanged();
        if (result.streams.isEmpty()) {
            Q_EMIT self->failed(tr("No streams found"));
        } else if (result.streams.size() > 1) {
            self->m_candidates = result.streams;
            Q_EMIT self->candidatesChanged();
            Q_EMIT self->candidatesOffered();
        }
    };
    run(this, registry(), m_form.website.trimmed());
}

void StationEditModel::chooseCandidate(int index)
{
    // The index refers to the list last offered, and one outside it is ignored.
    if (index < 0 || index >= m_candidates.size())
        return;
    m_form.applyCandidate(m_candidates.at(index));
    Q_EMIT formChanged();
}

} // namespace wavelorn
