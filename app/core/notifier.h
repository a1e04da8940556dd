#pragma once

#include <QObject>

namespace wavelorn {

// Base of every controller that publishes an immutable state. The registry owns notifiers made
// by notifier providers and disposes of them when their provider's value is dropped: after that
// mounted() is false and continuations that arrive late must do nothing.
class NotifierBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool mounted() const { return m_mounted; }

    // Ends the notifier's life: runs onDispose() once, then publishes nothing more.
    void dispose()
    {
        if (!m_mounted)
            return;
        m_mounted = false;
        onDispose();
    }

Q_SIGNALS:
    void stateChanged();

protected:
    // Cancel timers and subscriptions here.
    virtual void onDispose() {}

private:
    bool m_mounted = true;
};

// A notifier whose state is a value of S. A concrete notifier declares
// Q_PROPERTY(S state READ state NOTIFY stateChanged) for the screens.
template<typename S>
class Notifier : public NotifierBase
{
public:
    using State = S;

    explicit Notifier(S initial, QObject *parent = nullptr) : NotifierBase(parent), m_state(std::move(initial)) {}

    const S &state() const { return m_state; }

protected:
    // Publishes a new state; an equal one, or one after disposal, is not published.
    void setState(S next)
    {
        if (!mounted() || next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

private:
    S m_state;
};

} // namespace wavelorn
