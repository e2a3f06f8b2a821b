#pragma once
// The Qt shell of the event log: takes what the main window and the device link report, adds
// the time and the amplifier's identity, keeps the events in memory and writes them to the day
// files. Status records go through the edge detector, parameter frames through the coalescer;
// a quarter-second tick notices silent amplifiers and closes the coalescer's seconds.

#include "CommandFrame.h"
#include "EdgeDetector.h"
#include "EventFile.h"
#include "EventFilter.h"
#include "ParameterCoalescer.h"
#include "ScanReport.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace amp {

class AmpRegistry;
class DeviceLink;

namespace eventlog {

class EventRecorder : public QObject {
    Q_OBJECT
public:
    // Writes into `folder` (the working folder's "Logs") through `sink` (the real disk when
    // none is given).
    EventRecorder(AmpRegistry& registry, DeviceLink& link, const QString& folder,
                  std::unique_ptr<FileSink> sink = nullptr, QObject* parent = nullptr);
    ~EventRecorder() override;

    // An event of a slot's amplifier (slot -1: none). Texts are UTF-8.
    void record(int slot, const std::string& kind, Severity severity, const std::string& detail);
    // An event of an amplifier that has no slot yet (a late one offered); texts 8-bit.
    void recordFor(const std::string& name8, const std::string& mac, const std::string& ip,
                   const std::string& kind, Severity severity, const std::string& detail);
    // The start-up reads' results, one event per amplifier.
    void startUp(std::span<const ScanOutcome> outcomes);

    const EventStore& store() const { return store_; }
    void acknowledgeAlarms();
    const QString& folder() const { return folder_; }
    // The clock (milliseconds since 1970 and the local offset in minutes); tests replace it.
    void setClock(std::function<std::int64_t()> epochMs, std::function<int()> offsetMinutes);

    // A status record arrived for the slot (DeviceLink::statusUpdated).
    void statusReceived(int slot);
    // A frame left for the slot's amplifier (DeviceLink::frameSent).
    void frameSent(int slot, const CommandFrame& frame);
    // Offline checks and the coalescer's due seconds (also run by the timer).
    void tick();

signals:
    void eventAdded(quint64 sequence);
    void alarmsChanged(int unacknowledged);
    // The disk failed: the log goes on in memory (emitted once per failure).
    void diskWarning(const QString& text);

private:
    void add(Event e);
    void addSlotEvents(const std::vector<SlotEvent>& events);
    Event identified(int slot) const;
    int localOffsetMinutes();

    AmpRegistry& registry_;
    DeviceLink& link_;
    QString folder_;
    std::unique_ptr<FileSink> sink_;
    EventFileWriter writer_;
    EventStore store_;
    EdgeDetector detector_;
    ParameterCoalescer coalescer_;
    QTimer timer_;
    std::function<std::int64_t()> epochMs_;
    std::function<int()> offsetMinutes_;
    std::optional<std::int64_t> offsetAt_;
    int offset_ = 0;
};

} // namespace eventlog
} // namespace amp
