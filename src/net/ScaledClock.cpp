#include "ScaledClock.h"

#include <algorithm>
#include <cmath>

namespace amp::net {

ScaledClock::ScaledClock(double scale) : scale_(scale > 0 ? scale : 1.0) {
    clock_.start();
}

ScaledClock::Millis ScaledClock::protocolMs(std::int64_t elapsedNs) const {
    return static_cast<Millis>(static_cast<double>(elapsedNs) / 1e6 / scale_);
}

int ScaledClock::realMsUntil(Millis at, std::int64_t elapsedNs) const {
    // now() truncates: the real moment at which the truncated protocol time reaches `at`.
    const double realMs = static_cast<double>(at) * scale_ - static_cast<double>(elapsedNs) / 1e6;
    return std::max(0, static_cast<int>(std::ceil(realMs)));
}

} // namespace amp::net
