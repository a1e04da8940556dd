#pragma once

#include "core/qml_registry.h"

#include <QQmlEngine>

namespace wavelorn {

// The feedback form's sending: trims and checks the message, adds the version and platform, and
// reports the outcome as one message text.
class FeedbackController : public RegistryBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(int maxMessageLength READ maxLength CONSTANT)
public:
    static constexpr int maxMessageLength = 5000;

    using RegistryBound::RegistryBound;

    bool sending() const { return m_sending; }
    int maxLength() const { return maxMessageLength; }

    // Nothing is sent for a blank message; the form keeps its texts on failure.
    Q_INVOKABLE void send(const QString &message, const QString &contact);

Q_SIGNALS:
    void sendingChanged();
    void rejected(const QString &notice);
    void sent(const QString &notice);
    void failed(const QString &notice);

protected:
    void bind(Registry &) override {}

private:
    void setSending(bool on);

    bool m_sending = false;
};

} // namespace wavelorn
