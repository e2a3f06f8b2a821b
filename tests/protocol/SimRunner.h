#pragma once
// The amplifier simulator as a child process for end-to-end tests: started with its options,
// ready once it printed "ready", its receive log and state dumps read back.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <initializer_list>

namespace amp::test {

// One line of the simulator's receive log.
struct Received {
    int amp = 0;       // 1-based
    int localPort = 0; // 2861 commands, 2862 metering
    QString sender;    // address:port
    QByteArray bytes;
};

class SimRunner {
public:
    // Starts ampsim with `args` plus a receive log and a state folder in a temporary folder.
    explicit SimRunner(std::initializer_list<const char*> args);
    ~SimRunner();

    bool ready() const { return !addresses_.isEmpty(); }
    QStringList addresses() const { return addresses_; }
    QVector<Received> received() const;
    // Dumps the state and reads amplifier n's settings (n 1-based) and its 64 memories.
    bool dump();
    QJsonObject settings(int amp) const;
    QByteArray memories(int amp) const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QStringList addresses_;
    bool waitForLine(const QString& prefix, QString* line, int ms);
};

} // namespace amp::test
