/*
 * Runs the amplifier simulator at AMPSIM_PATH as a child process for end-to-end tests. Its receive
 * log and state folder live in a per-runner temporary directory. The constructor blocks for up to
 * five seconds on a "ready" line and keeps the addresses printed after it. received() parses the
 * log file, and dump() signals the process and waits for "dumped". Only after a dump do settings()
 * and memories() have fresh per-amplifier files to read.
 */
#include "SimRunner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <csignal>

namespace amp::test {

SimRunner::SimRunner(std::initializer_list<const char*> options) {
    QStringList args;
    for (const char* o : options)
        args << QString::fromUtf8(o);
    args << QStringLiteral("--record") << dir_.filePath(QStringLiteral("rx.log"))
         << QStringLiteral("--state-dir") << dir_.path();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(AMPSIM_PATH), args);
    QString line;
    if (waitForLine(QStringLiteral("ready"), &line, 5000))
        addresses_ = line.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

SimRunner::~SimRunner() {
    process_.terminate();
    // A graceful stop gets three seconds before the process is killed.
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(1000);
}

bool SimRunner::waitForLine(const QString& prefix, QString* line, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // Lines that don't start with the prefix are read and thrown away, so earlier output can't
        // match a later wait.
        while (process_.canReadLine()) {
            const QString l = QString::fromUtf8(process_.readLine()).trimmed();
            if (l.startsWith(prefix)) {
                if (line) *line = l;
                return true;
            }
        }
        // Waits at most the time left, but at least 1 ms, so a nearly expired deadline still polls
        // once.
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return false;
}

QVector<Received> SimRunner::received() const {
    QVector<Received> out;
    QFile file(dir_.filePath(QStringLiteral("rx.log")));
    if (!file.open(QIODevice::ReadOnly)) return out;
    while (!file.atEnd()) {
        const QList<QByteArray> w = file.readLine().trimmed().split(' ');
        // Lines with fewer than seven space-separated words are skipped; words 1, 3, 4 and 6 give
        // amplifier, local port, sender and the hex payload.
        if (w.size() < 7) continue;
        out.push_back(
            {w[1].toInt(), w[3].toInt(), QString::fromLatin1(w[4]), QByteArray::fromHex(w[6])});
    }
    return out;
}

bool SimRunner::dump() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGUSR1);
    return waitForLine(QStringLiteral("dumped"), nullptr, 5000);
}

QJsonObject SimRunner::settings(int amp) const {
    // The amplifier number is zero-padded to two digits, so amp 3 reads "amp03.json"; a missing
    // file gives an empty object.
    QFile file(dir_.filePath(QStringLiteral("amp%1.json").arg(amp, 2, 10, QLatin1Char('0'))));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray SimRunner::memories(int amp) const {
    QFile file(dir_.filePath(QStringLiteral("amp%1.lbr").arg(amp, 2, 10, QLatin1Char('0'))));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace amp::test
