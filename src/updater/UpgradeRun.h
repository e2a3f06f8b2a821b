#pragma once
// The upgrade without I/O: the four sections of WRITE (memories, factory parameters, DSP, MCU)
// as procedures that return one operation at a time, and runUpgrade, which strings them
// together in the order of UpgradeSequence and hands every operation to a shell. The shell
// carries out the operations that touch the amplifier (a responsiveness check, a memory, a
// factory frame, the flash requests, the reset request, the upload, a pause) and reports their
// outcome; it shows the others (the step, the status lines, the bar, an error). Pauses are
// operations with their length, so a procedure never waits itself: time is whatever the shell
// makes of it. ampflash's window and `ampctl upgrade` are two such shells.

#include "FirmwareImages.h"
#include "FlashFrames.h"
#include "MemoryImage.h"
#include "UpdaterLink.h"
#include "UpgradePreflight.h"
#include "UpgradeSequence.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace amp {

namespace upgradeop {

// ---- operations with an outcome (the shell reports it)
struct Check { // the identity request with its 2 s limit: Ok when the amplifier answered
    friend bool operator==(const Check&, const Check&) = default;
};
struct RequestIdentity { // the identity request of Discover (each copy 1 s, asked twice)
    friend bool operator==(const RequestIdentity&, const RequestIdentity&) = default;
};
struct SendMemory { // the record into memory `index` (0..63)
    int index = 0;
    MemoryImage record;
    friend bool operator==(const SendMemory&, const SendMemory&) = default;
};
struct FlashAccess {
    bool on = false;
    friend bool operator==(const FlashAccess&, const FlashAccess&) = default;
};
struct EraseSector {
    std::uint32_t address = 0;
    friend bool operator==(const EraseSector&, const EraseSector&) = default;
};
struct WritePage {
    std::uint32_t address = 0;
    std::array<std::uint8_t, FlashFrame::kPageSize> page{};
    friend bool operator==(const WritePage&, const WritePage&) = default;
};
// The MCU image, scrambled, by TFTP to `target` (empty: the amplifier found). The shell shows
// the transfer's progress with mcuProgress() and reports the client's error text on failure.
struct Upload {
    std::string target;
    std::vector<std::uint8_t> image;
    friend bool operator==(const Upload&, const Upload&) = default;
};

// ---- operations without an outcome
// One frame of the factory section, built into the link's command frame by buildFactoryFrame
// and sent without waiting for an answer.
struct SendFactoryFrame {
    enum class What : std::uint8_t { Record, Lock, Name };
    What what = What::Record;
    FactoryRecord record;
    bool locked = false;
    std::string password8;
    std::string name8;
    friend bool operator==(const SendFactoryFrame&, const SendFactoryFrame&) = default;
};
struct Reset { // "R" to the boot loader's port: the amplifier restarts into its boot loader
    friend bool operator==(const Reset&, const Reset&) = default;
};
struct Pause {
    int ms = 0;
    friend bool operator==(const Pause&, const Pause&) = default;
};

// ---- what the shell shows: the write status
struct Step {
    int number = 0;
    friend bool operator==(const Step&, const Step&) = default;
};
struct Line { // status line 1, 2 or 3 shows text (and becomes visible)
    int which = 1;
    std::string text;
    friend bool operator==(const Line&, const Line&) = default;
};
struct HideLine {
    int which = 1;
    friend bool operator==(const HideLine&, const HideLine&) = default;
};
struct Bar { // the progress bar shows value of maximum (and becomes visible)
    int value = 0;
    int maximum = 0;
    friend bool operator==(const Bar&, const Bar&) = default;
};
struct HideBar {
    friend bool operator==(const HideBar&, const HideBar&) = default;
};
struct StatusGroup {
    bool visible = false;
    friend bool operator==(const StatusGroup&, const StatusGroup&) = default;
};
struct Error { // a message the user confirms
    std::string text;
    friend bool operator==(const Error&, const Error&) = default;
};
// L3 shows text and becomes visible, L2 and the bar are hidden, the status group is shown.
struct Phase {
    std::string text;
    friend bool operator==(const Phase&, const Phase&) = default;
};
// A DSP page was acknowledged: `written` of `total` bytes are in the flash.
struct DspProgress {
    std::uint32_t address = 0;
    int written = 0;
    int total = 0;
    friend bool operator==(const DspProgress&, const DspProgress&) = default;
};
// The section is over. `failure`: why, when only its status lines said so (the flash that did
// not acknowledge, the transfer's error); empty after a success and after a failure that its
// own message reported.
struct Done {
    bool ok = false;
    std::string failure;
    friend bool operator==(const Done&, const Done&) = default;
};

} // namespace upgradeop

using UpgradeOp =
    std::variant<upgradeop::Check, upgradeop::RequestIdentity, upgradeop::SendMemory,
                 upgradeop::FlashAccess, upgradeop::EraseSector, upgradeop::WritePage,
                 upgradeop::Upload, upgradeop::SendFactoryFrame, upgradeop::Reset, upgradeop::Pause,
                 upgradeop::Step, upgradeop::Line, upgradeop::HideLine, upgradeop::Bar,
                 upgradeop::HideBar, upgradeop::StatusGroup, upgradeop::Error, upgradeop::Phase,
                 upgradeop::DspProgress, upgradeop::Done>;
using UpgradeOps = std::vector<UpgradeOp>;

// True for the operations whose outcome the shell reports.
bool awaitsOutcome(const UpgradeOp& op);

// The outcome of an operation: for an upload that failed, the client's error text.
struct OpResult {
    Outcome outcome = Outcome::Ok;
    std::string error;
    OpResult() = default;
    OpResult(Outcome o, std::string e = {}) : outcome(o), error(std::move(e)) {} // NOLINT
    bool ok() const { return outcome == Outcome::Ok; }
};

// Builds the factory frame into `frame` (the link's command frame: what earlier commands left
// in the bytes the builder does not set stays, as the amplifier has always received it).
void buildFactoryFrame(CommandFrame& frame, const upgradeop::SendFactoryFrame& op);

// What the shell shows while the MCU image travels: the packets and bytes sent so far.
UpgradeOps mcuProgress(int blocks, long long bytes);

// One section of WRITE (or INIT's MCU upload) as a procedure. next() returns the next
// operation; after an operation with an outcome, the next call passes that outcome. The last
// operation is Done; next() keeps returning it.
class SectionProcedure {
public:
    // The pauses and limits of the sections, unscaled milliseconds.
    static constexpr int kMemoryPause = 100;
    static constexpr int kMemoriesEndPause = 200;
    static constexpr int kFactoryPause = 100;
    static constexpr int kDspStartPause = 100;
    static constexpr int kErasePause = 1000;
    static constexpr int kAfterErasePause = 500;
    static constexpr int kFlashPagePause = 10;
    static constexpr int kDspEndPause = 200;
    static constexpr int kResetPause = 1000;
    static constexpr int kMcuStartUp = 7000;
    static constexpr int kMcuBar = 500;
    static constexpr std::uint32_t kSecondSector = 0x010000;

    // Memories: `file` is init.lbr as read; its first record is laid over `record` (kept by
    // the caller between runs: a short file leaves the rest as the last run had it) and
    // written into every memory.
    static SectionProcedure memories(const SectionFile& file, MemoryImage& record);
    // The fixed factory record, then the lock state with its password and the name. When a
    // value is not known nothing is sent and the section fails.
    static SectionProcedure factory(const FactoryValues& values);
    static SectionProcedure dsp(const SectionFile& file);
    // Update (bootAddress empty): the identity request, two reset requests, the upload to the
    // amplifier. Initialization: the upload to `bootAddress` alone.
    static SectionProcedure mcu(const SectionFile& file, const std::string& bootAddress);

    UpgradeOp next(const OpResult& last = {});

private:
    enum class Kind : std::uint8_t { Memories, Factory, Dsp, Mcu };
    explicit SectionProcedure(Kind kind) : kind_(kind) {}

    void absorb(const OpResult& last);
    void fill();
    void fillMemories();
    void fillFactory();
    void fillDsp();
    void fillMcu();
    void push(UpgradeOp op) { queue_.push_back(std::move(op)); }
    void finish(bool ok);
    void dspWriting();
    void dspFinish();
    void pushPage();

    Kind kind_;
    int pc_ = 0;
    bool awaiting_ = false;
    bool ok_ = true;
    bool lastOk_ = true;
    std::string lastError_;
    std::string failure_;
    std::deque<UpgradeOp> queue_;
    std::optional<UpgradeOp> done_;
    // the inputs
    SectionFile file_;
    MemoryImage* record_ = nullptr;
    FactoryValues values_;
    std::optional<DspImageArea> area_;
    std::string bootAddress_;
    int index_ = 0;
};

// The shell runUpgrade drives.
class UpgradeShell {
public:
    virtual ~UpgradeShell() = default;
    // Carries out or shows one operation; for one with an outcome, returns it.
    virtual OpResult perform(const UpgradeOp& op) = 0;
    // A section's file from the firmware folder.
    virtual SectionFile readFile(Section section) = 0;
    // The run is to end now (the program is closing).
    virtual bool cancelled() const { return false; }
    // A section ended.
    virtual void sectionEnded(Section /*section*/, bool /*ok*/, const std::string& /*failure*/) {}
};

struct UpgradeResult {
    bool stopped = false;   // a responsiveness check failed: the amplifier stopped answering
    bool cancelled = false; // the shell ended the run
    bool succeeded = false;
    bool firmwareWritten = false; // DSP or MCU written: the amplifier's identity has changed
    std::vector<Section> failed;
    std::string finalText; // the success text, or what failed
};

// WRITE: the selected sections in their order with the pauses between them, each after a
// responsiveness check; the reset request when MCU is not selected. A failed check ends the
// run at once; a failed section does not. `record` is the memory record kept between runs.
UpgradeResult runUpgrade(const Sections& sections, const FactoryValues& factory,
                         MemoryImage& record, UpgradeShell& shell);

// The factory section alone (the window's Write Parameters). True when it was sent.
bool runFactoryParameters(const FactoryValues& values, UpgradeShell& shell);

// INIT: the MCU image alone to the boot loader at `bootAddress`. True when it was sent.
bool runInit(const std::string& bootAddress, UpgradeShell& shell, std::string& failure);

} // namespace amp
