#pragma once
// Qt views of the shared test support: bytes as QByteArray, the simulator's state dump as
// JSON, a barrier that keeps the event loop running while it waits, and the contrast of two
// colours.

#include "SimProcess.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cmath>

namespace amp::test {

inline QByteArray qbytes(const std::vector<std::uint8_t>& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// Amplifier n's settings as the simulator holds them now (ampNN.json of a fresh state dump).
inline QJsonObject simSettings(SimProcess& sim, int amp) {
    if (!sim.dumpState()) return {};
    QFile f(QString::fromStdString(sim.ampFile(amp, "json")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The records received since `from` (an earlier received().size()).
inline std::vector<Recorded> since(const SimProcess& sim, std::size_t from) {
    std::vector<Recorded> all = sim.received();
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())));
    return all;
}

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21; 3 is
// the least they ask of a control against its background).
inline double contrast(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace amp::test
