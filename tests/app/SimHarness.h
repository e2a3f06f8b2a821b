#pragma once
// Runs the amplifier simulator for a window test: starts it, waits for its "ready" line, reads
// back every datagram it received (its --record file) and its state dump.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace amp::test {

// One datagram the simulator received.
struct Received {
    int amp = 0;       // 1-based amplifier number
    int localPort = 0; // the simulator's port it arrived on
    QByteArray bytes;

    int kind() const { return bytes.isEmpty() ? -1 : static_cast<unsigned char>(bytes[0]); }
    int code() const { return bytes.size() < 3 ? -1 : static_cast<unsigned char>(bytes[2]); }
    int arg(int i) const {
        return bytes.size() <= 3 + i ? -1 : static_cast<unsigned char>(bytes[3 + i]);
    }
    bool isCommand(int c) const { return localPort == 2861 && kind() == 4 && code() == c; }
};

class SimHarness {
public:
    // Starts ampsim with these extra arguments; false (and a message) when it does not start.
    bool start(const QStringList& extra) {
        const QString record = dir_.filePath(QStringLiteral("rx.log"));
        QStringList args{QStringLiteral("--record"),
                         record,
                         QStringLiteral("--state-dir"),
                         dir_.path(),
                         QStringLiteral("--announce-interval"),
                         QStringLiteral("20"),
                         QStringLiteral("--boot-port"),
                         QStringLiteral("6969")};
        args += extra;
        process_.setProgram(QStringLiteral(AMPSIM_PATH));
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(5000)) return false;
        return readLine(QByteArrayLiteral("ready")).startsWith("ready");
    }

    ~SimHarness() { stop(); }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }

    // Every datagram received so far, in order.
    QList<Received> received() const {
        QList<Received> out;
        QFile f(dir_.filePath(QStringLiteral("rx.log")));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 7) continue;
            Received r;
            r.amp = parts[1].toInt();
            r.localPort = parts[3].toInt();
            r.bytes = QByteArray::fromHex(parts[6]);
            out.append(r);
        }
        return out;
    }

    // The folder of the state dump (ampNN.json, ampNN.lbr, ...).
    QString stateDir() const { return dir_.path(); }

    // Amplifier n's settings as the simulator holds them now (ampNN.json of its state dump).
    QJsonObject state(int n) {
        ::kill(static_cast<pid_t>(process_.processId()), SIGUSR1);
        if (!readLine(QByteArrayLiteral("dumped")).startsWith("dumped")) return {};
        QFile f(dir_.filePath(QStringLiteral("amp%1.json").arg(n, 2, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

private:
    QByteArray readLine(const QByteArray& prefix) {
        for (int waited = 0; waited < 100; ++waited) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith(prefix)) return line;
            }
            process_.waitForReadyRead(100);
        }
        return {};
    }

    QTemporaryDir dir_;
    QProcess process_;
};

} // namespace amp::test
