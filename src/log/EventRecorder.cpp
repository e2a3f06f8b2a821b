/*
 * Turns what the device link and the main window report into events. identified stamps the clock,
 * the local offset and the slot's identity; add writes each event to the day file, then puts it in
 * the store and emits the signals. Status records pass through the edge detector and sent frames
 * through the coalescer or straight to record. The timer's tick asks the detector about silent
 * present slots and collects the coalescer's due changes. The destructor writes the coalescer's
 * remaining changes to the file only.
 */
#include "EventRecorder.h"

#include "AmpRegistry.h"
#include "DeviceLink.h"
#include "Replies.h"
#include "Text8.h"

#include <QDateTime>

namespace amp::eventlog {

namespace {

constexpr int kTickMs = 250;
// The coalescer's field for memory writes; its events are memory events, not parameter ones.
constexpr const char* kMemoryWrite = "memory write";

// Changes filed under kMemoryWrite become "memory" events; every other field becomes "parameter".
std::string coalescedKind(const CoalescedChange& c) {
    return c.field == kMemoryWrite ? "memory" : "parameter";
}

// The index is zero-based and shown one-based: 0 gives "memory 1". It is promoted to int, so 255
// gives "memory 256".
std::string memoryText(std::uint8_t index) {
    return "memory " + std::to_string(index + 1);
}

} // namespace

// sink_ is declared before writer_, so the sink exists before the writer binds to *sink_. The
// default offset clock reads epochMs_, which is initialised just before it.
EventRecorder::EventRecorder(AmpRegistry& registry, DeviceLink& link, const QString& folder,
                             std::unique_ptr<FileSink> sink, QObject* parent)
    : QObject(parent), registry_(registry), link_(link), folder_(folder),
      sink_(sink ? std::move(sink) : std::make_unique<DiskSink>()),
      writer_(*sink_, folder.toStdString()),
      epochMs_([] { return QDateTime::currentMSecsSinceEpoch(); }),
      offsetMinutes_([this] { return localOffsetMinutes(); }) {
    connect(&link_, &DeviceLink::statusUpdated, this, &EventRecorder::statusReceived);
    connect(&link_, &DeviceLink::frameSent, this, &EventRecorder::frameSent);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &EventRecorder::tick);
    timer_.start();
}

// Writes straight through the writer: the store, the signals and any disk warning are bypassed
// here.
EventRecorder::~EventRecorder() {
    // The last second of a drag is written too.
    for (const CoalescedChange& c : coalescer_.flush()) {
        Event e = identified(c.slot);
        e.epochMs = c.firstMs;
        e.kind = coalescedKind(c);
        e.detail = c.detail();
        writer_.write(e);
    }
}

int EventRecorder::localOffsetMinutes() {
    // The zone's offset costs a time-zone look-up; it changes twice a year at most, so it is
    // looked up again once a minute.
    const std::int64_t now = epochMs_();
    // Looked up again on the first call, after a minute, or when the clock went back. Cached at
    // 1,000,000 ms, the offset is reused until 1,060,000.
    if (!offsetAt_ || now - *offsetAt_ >= 60'000 || now < *offsetAt_) {
        // offsetFromUtc is in seconds; dividing by 60 gives minutes.
        offset_ = QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc() / 60;
        offsetAt_ = now;
    }
    return offset_;
}

void EventRecorder::setClock(std::function<std::int64_t()> epochMs,
                             std::function<int()> offsetMinutes) {
    epochMs_ = std::move(epochMs);
    offsetMinutes_ = std::move(offsetMinutes);
}

// A slot out of range, -1 included, leaves the slot and identity fields at their defaults.
Event EventRecorder::identified(int slot) const {
    Event e;
    e.epochMs = epochMs_();
    e.utcOffsetMinutes = offsetMinutes_();
    if (slot >= 0 && slot < registry_.count()) {
        const AmpSlot& s = registry_.slot(slot);
        e.slot = slot;
        e.name = fromText8(s.deviceName);
        e.mac = fromText8(s.macAddress);
        e.ip = fromText8(s.ipAddress);
    }
    return e;
}

void EventRecorder::add(Event e) {
    // The disk warning is stored before the event that caused it, so its number is added() - 1.
    // The event itself still enters the store below, so nothing is lost from memory.
    if (const auto warning = writer_.write(e)) {
        Event w = identified(-1);
        w.kind = "log";
        w.severity = Severity::Warning;
        w.detail = *warning;
        store_.add(std::move(w));
        emit eventAdded(store_.added() - 1);
        emit diskWarning(QString::fromStdString(*warning));
    }
    // Read before the event is moved into the store.
    const bool alarm = e.severity == Severity::Alarm;
    const std::uint64_t sequence = store_.add(std::move(e));
    emit eventAdded(sequence);
    if (alarm) emit alarmsChanged(store_.unacknowledgedAlarms());
}

void EventRecorder::record(int slot, const std::string& kind, Severity severity,
                           const std::string& detail) {
    Event e = identified(slot);
    e.kind = kind;
    e.severity = severity;
    e.detail = detail;
    add(std::move(e));
}

void EventRecorder::recordFor(const std::string& name8, const std::string& mac,
                              const std::string& ip, const std::string& kind, Severity severity,
                              const std::string& detail) {
    Event e = identified(-1);
    e.name = fromText8(name8);
    e.mac = fromText8(mac);
    e.ip = fromText8(ip);
    e.kind = kind;
    e.severity = severity;
    e.detail = detail;
    add(std::move(e));
}

// A status that was read but lacks parts is a warning: no name and 3 missing pairs give "read,
// name missing, 6 memory names missing".
void EventRecorder::startUp(std::span<const ScanOutcome> outcomes) {
    for (const ScanOutcome& o : outcomes) {
        std::string detail;
        Severity severity = Severity::Info;
        if (!o.statusRead) {
            detail = "did not answer: not read";
            severity = Severity::Alarm;
        } else {
            detail = "read";
            if (!o.nameRead) detail += ", name missing";
            if (o.namePairsMissing > 0)
                detail += ", " + std::to_string(o.namePairsMissing * 2) + " memory names missing";
            if (o.currentMissing) detail += ", current memory's settings missing";
            if (detail != "read") severity = Severity::Warning;
        }
        record(o.slot, "start-up", severity, detail);
    }
}

// Zero is emitted directly because the store now counts every alarm as acknowledged.
void EventRecorder::acknowledgeAlarms() {
    store_.acknowledgeAlarms();
    emit alarmsChanged(0);
}

void EventRecorder::addSlotEvents(const std::vector<SlotEvent>& events) {
    for (const SlotEvent& s : events) {
        Event e = identified(s.slot);
        // The detector's time replaces the clock time; the offset stays the current one.
        e.epochMs = s.atMs;
        e.kind = s.kind;
        e.severity = s.severity;
        e.detail = s.detail;
        add(std::move(e));
    }
}

void EventRecorder::statusReceived(int slot) {
    // Out-of-range slots and demo mode record nothing.
    if (slot < 0 || slot >= registry_.count() || registry_.demo()) return;
    const AmpSlot& s = registry_.slot(slot);
    // Two-channel models have outputs 1 and 2 only; what the others report is not shown.
    const int channels = s.modelIndex == 0 ? 4 : 2;
    addSlotEvents(detector_.status(slot, s.status, epochMs_(), channels));
}

void EventRecorder::frameSent(int slot, const CommandFrame& frame) {
    // A parameter frame only feeds the coalescer; its event comes later from tick or the
    // destructor.
    if (const auto field = parameterField(frame.bytes)) {
        coalescer_.change(slot, field->field, field->value, epochMs_());
        return;
    }
    // The code is the memory index for WriteMemory and the command code for Command frames.
    const std::uint8_t code = frame.code();
    switch (frame.kind()) {
    case FrameKind::WriteMemory:
        // A paste or a library writes 64 memories in a row: one event per second of them.
        coalescer_.change(slot, kMemoryWrite, memoryText(code), epochMs_());
        return;
    case FrameKind::Command:
        break;
    default:
        return;
    }
    const std::uint8_t arg = frame.bytes[CommandFrame::kArgs];
    switch (static_cast<CommandCode>(code)) {
    case CommandCode::ActivateMemory:
        record(slot, "memory", Severity::Info, "recall " + memoryText(arg));
        break;
    case CommandCode::SaveMemory:
        record(slot, "memory", Severity::Info, "save into " + memoryText(arg));
        break;
    case CommandCode::SetLock:
        // Any argument other than kLockLocked is recorded as an unlock.
        record(slot, arg == kLockLocked ? "lock" : "unlock", Severity::Info,
               arg == kLockLocked ? "locked" : "unlocked");
        break;
    case CommandCode::SetStandby:
        // Any nonzero argument counts as standby on.
        record(slot, "standby", Severity::Info, arg != 0 ? "standby on" : "standby off");
        break;
    default:
        break;
    }
}

void EventRecorder::tick() {
    const std::int64_t now = epochMs_();
    // In demo mode no offline checks run; otherwise each present slot the link reports offline is
    // passed to the detector, which returns the events, if any.
    if (!registry_.demo()) {
        for (int i = 0; i < registry_.count(); ++i)
            if (registry_.slot(i).present && link_.offline(i))
                addSlotEvents(detector_.offline(i, now));
    }
    // Each due change is stamped with its first change's time, not with now.
    for (const CoalescedChange& c : coalescer_.due(now)) {
        Event e = identified(c.slot);
        e.epochMs = c.firstMs;
        e.kind = coalescedKind(c);
        e.detail = c.detail();
        add(std::move(e));
    }
}

} // namespace amp::eventlog
