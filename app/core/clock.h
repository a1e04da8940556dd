#pragma once

#include <QDateTime>

#include <chrono>

namespace wavelorn {

using Duration = std::chrono::milliseconds;
using namespace std::chrono_literals;

// The one source of "now" for the app; tests use a virtual clock they advance by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

} // namespace wavelorn
