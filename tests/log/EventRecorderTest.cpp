// The recorder between the link and the log: frames sent become memory, lock and coalesced
// parameter events with the amplifier's identity; messages are logged as they are shown; a
// failing disk warns once and the events stay in memory. A fake clock and a fake disk.
#include "EventRecorder.h"

#include "AmpRegistry.h"
#include "DeviceLink.h"
#include "LoggingDialogs.h"
#include "ParameterChange.h"
#include "Replies.h"
#include "ScriptedDialogs.h"

#include <QSignalSpy>
#include <QtTest>

namespace amp::eventlog {

namespace {

// A sink that stores nothing and only counts appended lines; once fail is set, every append
// reports a read-only error text.
class FailingSink : public FileSink {
public:
    bool fail = false;
    int lines = 0;
    bool makeFolder(const std::string&, std::string&) override { return true; }
    bool append(const std::string&, std::string_view, std::string& error) override {
        if (fail) {
            error = "Read-only file system";
            return false;
        }
        ++lines;
        return true;
    }
    std::optional<std::uint64_t> size(const std::string&) override { return std::nullopt; }
    bool rename(const std::string&, const std::string&) override { return true; }
    std::vector<std::string> list(const std::string&) override { return {}; }
    bool remove(const std::string&) override { return true; }
};

// Returns, in store order, the details of every event of the given kind.
std::vector<std::string> details(const EventStore& store, const std::string& kind) {
    std::vector<std::string> out;
    for (const Event& e : store.events())
        if (e.kind == kind) out.push_back(e.detail);
    return out;
}

} // namespace

// QtTest calls init before each test function and cleanup after it, so each test starts with a new
// registry, link, sink and recorder.
class EventRecorderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AmpRegistry> registry;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<DeviceLink> link;
    FailingSink* sink = nullptr;
    std::unique_ptr<EventRecorder> recorder;
    // The fake clock in milliseconds, read through the lambda passed to setClock; tests move it
    // forward by hand.
    std::int64_t now = 1'797'172'224'000;

private slots:
    void init() {
        registry = std::make_unique<AmpRegistry>(',');
        registry->setCount(2);
        registry->setDemo(false);
        // The name is held as 8-bit text, and the event must carry it converted to UTF-8.
        registry->slot(1).deviceName = "Stage \xE9"; // 8-bit text: "Stage é"
        registry->slot(1).macAddress = "0A.53.49.4D.00.02";
        registry->slot(1).ipAddress = "127.0.0.3";
        dialogs = std::make_unique<ScriptedDialogs>();
        link = std::make_unique<DeviceLink>(*registry);
        auto owned = std::make_unique<FailingSink>();
        // The recorder owns the sink, so the test keeps this raw pointer to flip fail and read
        // lines; it stays valid only until the recorder is reset.
        sink = owned.get();
        recorder = std::make_unique<EventRecorder>(*registry, *link, QStringLiteral("Logs"),
                                                   std::move(owned));
        recorder->setClock([this] { return now; }, [] { return 60; });
    }
    void cleanup() {
        // The recorder is destroyed before the link it was built on.
        recorder.reset();
        link.reset();
    }

    void framesBecomeEventsOfTheirAmplifier() {
        CommandFrame frame;
        for (int i = 0; i < 5; ++i) {
            buildSetOutputLevel(frame, registry->record(1, 0), 0);
            // Byte 5 is the first byte of the level's value, so the five frames carry the values
            // 00 to 04 at 100 ms intervals.
            frame.bytes[5] = static_cast<std::uint8_t>(i); // the level dragged on
            recorder->frameSent(1, frame);
            now += 100;
        }
        // Sixty-four write-memory frames for one amplifier become a single memory event, with the
        // zero-based memories shown as 1 to 64.
        for (std::uint8_t memory = 0; memory < 64; ++memory) { // a paste's writes
            frame.setHeader(FrameKind::WriteMemory, memory);
            recorder->frameSent(1, frame);
        }
        frame.setCommand(CommandCode::ActivateMemory).setByte(CommandFrame::kArgs, 6);
        recorder->frameSent(1, frame);
        frame.setCommand(CommandCode::SetLock).setByte(CommandFrame::kArgs, kLockLocked);
        recorder->frameSent(1, frame);
        // A status request is not an operator's action, so it adds no event; the store ends up
        // with four.
        frame.setCommand(CommandCode::RequestStatus); // not an operator's action
        recorder->frameSent(1, frame);
        // The clock is only 500 ms past the first level change, so the coalesced parameter change
        // is not yet due.
        recorder->tick();
        QVERIFY(details(recorder->store(), "parameter").empty()); // its second is not over
        now += 1000;
        recorder->tick();
        const auto& store = recorder->store();
        QCOMPARE(details(store, "parameter"),
                 std::vector<std::string>{
                     "output level, output 1: 00 00 00 01 -> 04 00 00 01 (5 changes)"});
        QCOMPARE(details(store, "memory"),
                 (std::vector<std::string>{"recall memory 7",
                                           "memory write: memory 1 -> memory 64 (64 changes)"}));
        QCOMPARE(details(store, "lock"), std::vector<std::string>{"locked"});
        QCOMPARE(store.events().size(), std::size_t{4});
        const Event& e = *std::find_if(store.events().begin(), store.events().end(),
                                       [](const Event& x) { return x.kind == "parameter"; });
        QCOMPARE(e.name, std::string("Stage \xC3\xA9"));
        QCOMPARE(e.mac, std::string("0A.53.49.4D.00.02"));
        // The event takes the time of the first change in the drag, not the time of the tick that
        // produced it.
        QCOMPARE(e.epochMs, 1'797'172'224'000); // the drag's first change
        QCOMPARE(e.utcOffsetMinutes, 60);
    }

    // Both texts reach the dialogs unchanged, but only one message event is logged, and in it the
    // newline is replaced by a space.
    void messagesAreLoggedAsTheyAreShown() {
        LoggingDialogs logged(*dialogs);
        logged.setRecorder(recorder.get());
        logged.information(QStringLiteral("Amplifier 2 is not\nresponding"));
        logged.error(QStringLiteral("Error Loading Memory File"));
        QCOMPARE(dialogs->shown, (QStringList{QStringLiteral("Amplifier 2 is not\nresponding"),
                                              QStringLiteral("Error Loading Memory File")}));
        QCOMPARE(details(recorder->store(), "message"),
                 std::vector<std::string>{"Amplifier 2 is not responding"});
        QCOMPARE(recorder->store().events().back().severity, Severity::Warning);
    }

    // After the first failed append the recorder stops writing: lines stays at 1, a single
    // diskWarning carries the sink's error text, one "log" event records the failure, and all four
    // clip events stay in memory.
    void aFailingDiskWarnsOnceAndTheLogGoesOnInMemory() {
        QSignalSpy warnings(recorder.get(), &EventRecorder::diskWarning);
        recorder->record(1, "clip", Severity::Warning, "output 1 on");
        QCOMPARE(sink->lines, 1);
        sink->fail = true;
        for (int i = 0; i < 3; ++i)
            recorder->record(1, "clip", Severity::Info, "more");
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0][0].toString().contains(QStringLiteral("Read-only file system")));
        QCOMPARE(details(recorder->store(), "log").size(), std::size_t{1});
        QCOMPARE(details(recorder->store(), "clip").size(), std::size_t{4});
    }
};

} // namespace amp::eventlog

// The test runs without a GUI; including the moc file is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(amp::eventlog::EventRecorderTest)
#include "EventRecorderTest.moc"
