#pragma once

#include <QtGlobal>

#include <memory>

namespace wavelorn {

// Makes the newest start win. start() bumps the counter and hands out a ticket; a ticket is
// superseded once a newer start (or bump) happened or the owner of the counter is gone, so a
// multi-step operation checks it after every wait and ends silently when it no longer counts.
class GenerationCounter
{
    struct State
    {
        quint64 value = 0;
    };

public:
    class Ticket
    {
    public:
        Ticket() = default;
        bool superseded() const
        {
            auto state = m_state.lock();
            return !state || state->value != m_value;
        }
        quint64 value() const { return m_value; }

    private:
        friend class GenerationCounter;
        Ticket(std::weak_ptr<State> state, quint64 value) : m_state(std::move(state)), m_value(value) {}
        std::weak_ptr<State> m_state;
        quint64 m_value = 0;
    };

    Ticket start()
    {
        ++m_state->value;
        return Ticket(m_state, m_state->value);
    }
    void bump() { ++m_state->value; }
    quint64 value() const { return m_state->value; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A flag that continuations hold weakly to learn whether their owner is still alive.
class AliveFlag
{
public:
    using Watch = std::weak_ptr<const bool>;
    Watch watch() const { return m_alive; }
    static bool alive(const Watch &watch) { return !watch.expired(); }
    void kill() { m_alive.reset(); }

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace wavelorn
