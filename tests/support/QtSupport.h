#pragma once
// Qt views of the shared test support: bytes as QByteArray, the simulator's state dump as
// JSON, and a barrier that keeps the event loop running while it waits.

#include "SimProcess.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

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

} // namespace amp::test
