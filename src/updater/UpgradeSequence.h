#pragma once
// The WRITE sequence as a state machine without I/O: which step comes next (a responsiveness
// check, a section, the reset request, a pause, a status line), in the fixed order memories,
// factory parameters, DSP, MCU (or the reset when MCU is not selected), with the pauses that
// also unselected sections take. The shell (the window, a command line) carries out each step
// and reports the outcome of checks and sections.
//
// A check that fails ends the run at once (the amplifier stopped answering). A section that
// fails does not: the next selected section still runs, and the end names every failed one, so
// a half-written amplifier is never reported as updated.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace amp {

enum class Section : std::uint8_t { Memories, FactoryParameters, Dsp, Mcu };

struct Sections {
    bool memories = true;
    bool factory = true;
    bool dsp = true;
    bool mcu = true;
    friend bool operator==(const Sections&, const Sections&) = default;
};

// The name of a section in messages: "Memories", "Factory Parameters", "DSP", "MCU".
std::string sectionName(Section section);

// The lock state and password as the amplifier reported them (the password up to its first
// zero byte, at most 8 bytes, whether locked or not).
struct ReportedLock {
    bool locked = false;
    std::string password8;
    friend bool operator==(const ReportedLock&, const ReportedLock&) = default;
};

// What the factory section writes besides the fixed factory record: the lock state with its
// password, and the name, 8-bit. Each is known only when the amplifier reported it in this run
// or the user gave it; the section runs only when all three are known.
struct FactoryValues {
    std::optional<bool> locked;
    std::optional<std::string> password8;
    std::optional<std::string> name8;
    friend bool operator==(const FactoryValues&, const FactoryValues&) = default;
};

// The values from what the amplifier reported and what was given on a command line: a given
// lock state (true: lock with `password8`; false: unlock, keeping the reported password or,
// when none came, the default one) and a given name win over the reported ones.
FactoryValues factoryValues(const std::optional<ReportedLock>& reportedLock,
                            const std::optional<std::string>& reportedName,
                            std::optional<bool> lock, const std::string& password8,
                            const std::optional<std::string>& name8);

// Why the factory section cannot run (the message names what was not received), or empty
// when every value is known.
std::string missingFactoryValues(const FactoryValues& values);

struct UpgradeStep {
    enum class Kind : std::uint8_t {
        Check,     // AmplifierResponds; report() its outcome
        Write,     // the section; report() its outcome
        Reset,     // RequestReset, no outcome
        Pause,     // Pause(ms)
        ShowPhase, // L3 shows text (and becomes visible; L2 and PBar1 hidden)
        Done       // the run is over (finished or stopped)
    };
    Kind kind = Kind::Done;
    Section section = Section::Memories; // Write
    int ms = 0;                          // Pause
    std::string text;                    // ShowPhase
    friend bool operator==(const UpgradeStep&, const UpgradeStep&) = default;
};

class UpgradeSequence {
public:
    static constexpr const char* kSuccess = "Success. Your Amplifier has been updated";
    static constexpr const char* kMcuUpdated = "Your MCU has been successfully updated!";
    static constexpr const char* kResetting = "Doing a Reset. Please wait...";

    explicit UpgradeSequence(Sections sections);

    // The next step. After a Check or Write, report() must come first; until then next()
    // returns the same step again.
    UpgradeStep next();
    void report(bool ok);

    bool stopped() const { return stopped_; } // a responsiveness check failed
    bool succeeded() const { return !stopped_ && failed_.empty(); }
    const std::vector<Section>& failed() const { return failed_; }
    // A firmware section (DSP or MCU) succeeded: the amplifier's identity has changed.
    bool firmwareWritten() const { return firmwareWritten_; }
    // The last line of the run: the success text, or what failed.
    std::string finalText() const;

private:
    std::vector<UpgradeStep> steps_;
    std::size_t at_ = 0;
    bool awaiting_ = false;
    bool stopped_ = false;
    bool firmwareWritten_ = false;
    std::vector<Section> failed_;
};

} // namespace amp
