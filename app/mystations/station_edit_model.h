#pragma once

#include "core/qml_registry.h"
#include "mystations/station_edit_form.h"

#include <QQmlEngine>
#include <QUuid>

#include <functional>

namespace wavelorn {

// One text field of the form as a QML property.
#define WAVELORN_FORM_FIELD(name)                                                                  \
    Q_PROPERTY(QString name READ name WRITE set_##name NOTIFY formChanged)                         \
public:                                                                                            \
    QString name() const { return m_form.name; }                                                   \
    void set_##name(const QString &text)                                                           \
    {                                                                                              \
        if (text == m_form.name)                                                                   \
            return;                                                                                \
        m_form.name = text;                                                                        \
        Q_EMIT formChanged();                                                                      \
    }                                                                                              \
                                                                                                   \
private:

// The add/edit screen of the listener's own station: its fields, required-field errors,
// saving and stream discovery. The screen closes on saved() and stays open on failed().
class StationEditModel : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    // The station to edit; unset or null for a new one.
    Q_PROPERTY(QVariant station READ station WRITE setStation NOTIFY stationChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY stationChanged)
    Q_PROPERTY(QString title READ title NOTIFY stationChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY stationChanged)
    WAVELORN_FORM_FIELD(website)
    WAVELORN_FORM_FIELD(name)
    WAVELORN_FORM_FIELD(streamUrl)
    WAVELORN_FORM_FIELD(favicon)
    WAVELORN_FORM_FIELD(tags)
    WAVELORN_FORM_FIELD(description)
    WAVELORN_FORM_FIELD(country)
    WAVELORN_FORM_FIELD(countryCode)
    WAVELORN_FORM_FIELD(codec)
    WAVELORN_FORM_FIELD(bitrate)
    // "Required" under a field after a save without it; "" otherwise.
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString streamUrlError READ streamUrlError NOTIFY errorsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool discovering READ discovering NOTIFY busyChanged)
    Q_PROPERTY(bool canDiscover READ canDiscover NOTIFY busyChanged)
    // The streams offered in the sheet after a discovery that found several.
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY candidatesChanged)
public:
    explicit StationEditModel(QObject *parent = nullptr);

    QVariant station() const;
    void setStation(const QVariant &station);
    bool editing() const { return m_station.has_value(); }
    QString title() const;
    QString saveLabel() const;
    QString nameError() const { return m_nameError; }
    QString streamUrlError() const { return m_streamUrlError; }
    bool saving() const { return m_saving; }
    bool discovering() const { return m_discovering; }
    bool canDiscover() const { return !m_discovering && !m_form.website.trimmed().isEmpty(); }
    QVariantList candidates() const;
    const StationEditForm &form() const { return m_form; }

    Q_INVOKABLE void save();
    Q_INVOKABLE void discover();
    // The sheet's choice; a dismissed sheet calls nothing.
    Q_INVOKABLE void chooseCandidate(int index);

    // New stations get a random version-4 id; tests give their own.
    void setIdSource(std::function<QString()> source) { m_newId = std::move(source); }

Q_SIGNALS:
    void stationChanged();
    void formChanged();
    void errorsChanged();
    void busyChanged();
    void candidatesChanged();
    void saved();
    // A message for the snack bar ("Save failed: ...", "No streams found", ...).
    void failed(const QString &message);
    void candidatesOffered();

protected:
    void bind(Registry &) override {}

private:
    void setBusy(bool &flag, bool value);

    std::optional<RadioStation> m_station;
    StationEditForm m_form;
    QString m_nameError;
    QString m_streamUrlError;
    bool m_saving = false;
    bool m_discovering = false;
    QList<StreamCandidate> m_candidates;
    std::function<QString()> m_newId = []() { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
};

#undef WAVELORN_FORM_FIELD

} // namespace wavelorn
