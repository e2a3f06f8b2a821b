/*
 * Builds the fixed WRITE step list once in the constructor and hands it out one step at a time.
 * next() moves a cursor and, after a Check or Write, holds on that step until report() gives its
 * outcome. report() turns a failed check into a stop and a failed write into an entry in the
 * failed list, which both the MCU status line and finalText() read. The free functions merge the
 * reported and the given lock, password and name for the factory section, and name whichever of
 * them is still unknown.
 */
#include "UpgradeSequence.h"

namespace amp {

namespace {

using Kind = UpgradeStep::Kind;

// The password an unlocked amplifier shows (and an unlock writes when none was reported).
constexpr const char* kDefaultPassword = "90417263";

// The section is unused for a check; Memories is only the field's default.
UpgradeStep check() {
    return {Kind::Check, Section::Memories, 0, {}};
}
UpgradeStep write(Section s) {
    return {Kind::Write, s, 0, {}};
}
UpgradeStep pause(int ms) {
    return {Kind::Pause, Section::Memories, ms, {}};
}
UpgradeStep show(std::string text) {
    return {Kind::ShowPhase, Section::Memories, 0, std::move(text)};
}

} // namespace

// A value outside the four enumerators leaves the switch and yields an empty name.
std::string sectionName(Section section) {
    switch (section) {
    case Section::Memories:
        return "Memories";
    case Section::FactoryParameters:
        return "Factory Parameters";
    case Section::Dsp:
        return "DSP";
    case Section::Mcu:
        return "MCU";
    }
    return {};
}

// Examples: lock=false with no reported lock gives locked=false and the default password. No lock
// given and nothing reported leaves both unset, so missingFactoryValues() reports the lock as
// missing.
FactoryValues factoryValues(const std::optional<ReportedLock>& reportedLock,
                            const std::optional<std::string>& reportedName,
                            std::optional<bool> lock, const std::string& password8,
                            const std::optional<std::string>& name8) {
    FactoryValues v;
    if (lock) {
        v.locked = *lock;
        if (*lock)
            v.password8 = password8;
        else
            v.password8 = reportedLock ? reportedLock->password8 : std::string(kDefaultPassword);
    } else if (reportedLock) {
        v.locked = reportedLock->locked;
        v.password8 = reportedLock->password8;
    }
    // A given name wins even when the amplifier reported one.
    v.name8 = name8 ? name8 : reportedName;
    return v;
}

std::string missingFactoryValues(const FactoryValues& values) {
    // Lock state and password count as one item: if either is unknown, the message names both.
    const bool lock = !values.locked || !values.password8;
    const bool name = !values.name8;
    if (!lock && !name) return {};
    const std::string what = lock && name ? "lock state and password and its name were"
                             : lock       ? "lock state and password were"
                                          : "name was";
    return "Factory Parameters not written: the amplifier's " + what +
           " not received, so nothing of this section was sent.";
}

// Pauses are pushed whether or not their section is selected. With only DSP selected there are
// eight steps: pause 200, pause 1000, check, write DSP, pause 200, reset, the resetting text,
// pause 12000.
UpgradeSequence::UpgradeSequence(Sections sections) {
    auto section = [&](bool selected, Section s) {
        if (!selected) return;
        steps_.push_back(check());
        steps_.push_back(write(s));
    };
    section(sections.memories, Section::Memories);
    steps_.push_back(pause(200));
    section(sections.factory, Section::FactoryParameters);
    steps_.push_back(pause(1000));
    section(sections.dsp, Section::Dsp);
    steps_.push_back(pause(200));
    if (sections.mcu) {
        section(true, Section::Mcu);
        steps_.push_back(show(kMcuUpdated)); // replaced by the failure when the MCU failed
        steps_.push_back(pause(7000));
    } else {
        steps_.push_back({Kind::Reset, Section::Memories, 0, {}});
        steps_.push_back(show(kResetting));
        steps_.push_back(pause(12000));
    }
}

UpgradeStep UpgradeSequence::next() {
    // While awaiting, at_ has already moved past the pending step, so at_ - 1 is that step and it
    // is returned again unchanged.
    if (awaiting_) return steps_[at_ - 1];
    // A default UpgradeStep is Kind::Done, which ends the run both after a stop and after the last
    // step.
    if (stopped_ || at_ >= steps_.size()) return {};
    UpgradeStep step = steps_[at_++];
    if (step.kind == Kind::Check || step.kind == Kind::Write) awaiting_ = true;
    // The text is swapped when the step is handed out, not when it is built, because the MCU
    // outcome is only known after its report(). The MCU write is the last write, so an MCU failure
    // is always the last entry in failed_.
    if (step.kind == Kind::ShowPhase && step.text == kMcuUpdated && !failed_.empty() &&
        failed_.back() == Section::Mcu)
        step.text = "The MCU was not updated.";
    return step;
}

void UpgradeSequence::report(bool ok) {
    // A report with no pending step is ignored, so a duplicate report() changes nothing.
    if (!awaiting_) return;
    awaiting_ = false;
    const UpgradeStep& step = steps_[at_ - 1];
    if (ok) {
        // The |= keeps the flag set once any DSP or MCU write has succeeded.
        firmwareWritten_ |= step.kind == Kind::Write &&
                            (step.section == Section::Dsp || step.section == Section::Mcu);
        return;
    }
    // A failed check stops the run, and every later next() returns Done. A failed write is only
    // recorded, and the sequence goes on.
    if (step.kind == Kind::Check)
        stopped_ = true;
    else
        failed_.push_back(step.section);
}

std::string UpgradeSequence::finalText() const {
    if (stopped_) return "The amplifier stopped answering. Update not finished.";
    if (failed_.empty()) return kSuccess;
    std::string text = "Update failed: ";
    // Sections are listed in the order they failed. For example, failures in Memories and then DSP
    // give "Update failed: Memories, DSP".
    for (std::size_t i = 0; i < failed_.size(); ++i)
        text += (i ? ", " : "") + sectionName(failed_[i]);
    return text;
}

} // namespace amp
