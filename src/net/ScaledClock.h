#pragma once
// A link's clock in protocol time: real time divided by the time scale, so timers started with
// scaled intervals meet deadlines written in unscaled milliseconds. It counts in nanoseconds:
// whole real milliseconds would make one protocol millisecond as coarse as 1/scale of them.

#include <QElapsedTimer>
#include <cstdint>

namespace amp::net {

class ScaledClock {
public:
    using Millis = std::int64_t;

    explicit ScaledClock(double scale);

    Millis now() const { return protocolMs(clock_.nsecsElapsed()); }
    // The real milliseconds (rounded up, never negative) until now() reaches `at`.
    int realMsUntil(Millis at) const { return realMsUntil(at, clock_.nsecsElapsed()); }

    // The same two for a given real time since the start, in nanoseconds.
    Millis protocolMs(std::int64_t elapsedNs) const;
    int realMsUntil(Millis at, std::int64_t elapsedNs) const;

private:
    double scale_;
    QElapsedTimer clock_;
};

} // namespace amp::net
