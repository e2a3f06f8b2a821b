/*
 * Runs the upgrade sections as small state machines with no I/O. Each call to next() takes the
 * outcome of the previous operation. When its queue is empty it refills it through the fill
 * function for its kind, then hands out one operation. pc_ tracks the stage and index_ the memory
 * or page. runSection alternates next() and shell.perform() until Done. runUpgrade walks
 * UpgradeSequence: it performs checks, pauses, phases and resets itself, runs one procedure per
 * Write step, and reports each outcome back to the sequence.
 */
#include "UpgradeRun.h"

#include "Commands.h"

#include <algorithm>
#include <cstdio>

namespace amp {

namespace op = upgradeop;

namespace {

// The bar maximum left in place when the DSP section hides its bar.
constexpr int kRestingBarMaximum = 420;
constexpr int kMemories = 64;
// Memories 1 to 4 are written once before the run over all 64, so they receive the record
// twice: the order every amplifier of this family was written with. Nothing in the replies
// tells whether an amplifier needs it, so it is kept.
constexpr int kWrittenTwice = 4;

// Stored in failure_, so the section's Done carries it out to the shell.
const char* const kDspFailure =
    "Error: the DSP flash did not acknowledge a request, even sent four times.";

} // namespace

// This list decides when next() records an outcome, so it must match the operations whose outcome
// the shell reports.
bool awaitsOutcome(const UpgradeOp& o) {
    return std::holds_alternative<op::Check>(o) || std::holds_alternative<op::RequestIdentity>(o) ||
           std::holds_alternative<op::SendMemory>(o) ||
           std::holds_alternative<op::FlashAccess>(o) ||
           std::holds_alternative<op::EraseSector>(o) || std::holds_alternative<op::WritePage>(o) ||
           std::holds_alternative<op::Upload>(o);
}

void buildFactoryFrame(CommandFrame& frame, const op::SendFactoryFrame& o) {
    switch (o.what) {
    case op::SendFactoryFrame::What::Record:
        buildWriteFactoryRecord(frame, o.record);
        break;
    case op::SendFactoryFrame::What::Lock:
        buildSetLock(frame, o.locked, o.password8);
        break;
    case op::SendFactoryFrame::What::Name:
        buildSetDeviceName(frame, o.name8);
        break;
    }
    // Set after the builder, so the kind byte is always Command, whatever the builder wrote there.
    frame.setByte(CommandFrame::kKind, static_cast<std::uint8_t>(FrameKind::Command));
}

// The bar is capped at kMcuBar: 730 blocks shows 500 of 500.
UpgradeOps mcuProgress(int blocks, long long bytes) {
    return {
        op::Line{1, "Packets: " + std::to_string(blocks) + " , Bytes: " + std::to_string(bytes)},
        op::Bar{std::min(blocks, SectionProcedure::kMcuBar), SectionProcedure::kMcuBar}};
}

// ---- the procedures

SectionProcedure SectionProcedure::memories(const SectionFile& file, MemoryImage& record) {
    SectionProcedure p(Kind::Memories);
    p.file_ = file;
    p.record_ = &record;
    return p;
}

SectionProcedure SectionProcedure::factory(const FactoryValues& values) {
    SectionProcedure p(Kind::Factory);
    p.values_ = values;
    return p;
}

SectionProcedure SectionProcedure::dsp(const SectionFile& file) {
    SectionProcedure p(Kind::Dsp);
    p.file_ = file;
    return p;
}

SectionProcedure SectionProcedure::mcu(const SectionFile& file, const std::string& bootAddress) {
    SectionProcedure p(Kind::Mcu);
    p.file_ = file;
    p.bootAddress_ = bootAddress;
    return p;
}

// The outcome is absorbed only when the previous operation awaited one; otherwise `last` is
// ignored. Once Done has been handed out, every later call returns it again.
UpgradeOp SectionProcedure::next(const OpResult& last) {
    if (done_) return *done_;
    if (awaiting_) {
        awaiting_ = false;
        lastOk_ = last.ok();
        lastError_ = last.error;
    }
    // The queue is refilled only when empty, so one stage's operations are all handed out before
    // the next stage runs.
    if (queue_.empty()) fill();
    UpgradeOp o = std::move(queue_.front());
    queue_.pop_front();
    awaiting_ = awaitsOutcome(o);
    if (std::holds_alternative<op::Done>(o)) done_ = o;
    return o;
}

void SectionProcedure::finish(bool ok) {
    // failure_ stays empty unless the DSP or MCU stage set it.
    push(op::Done{ok, ok ? std::string() : failure_});
}

void SectionProcedure::fill() {
    switch (kind_) {
    case Kind::Memories:
        fillMemories();
        break;
    case Kind::Factory:
        fillFactory();
        break;
    case Kind::Dsp:
        fillDsp();
        break;
    case Kind::Mcu:
        fillMcu();
        break;
    }
}

void SectionProcedure::fillMemories() {
    if (pc_ == 0) {
        pc_ = 1;
        push(op::Step{1});
        if (!file_.ok()) {
            push(op::Error{file_.error});
            finish(false);
            return;
        }
        push(op::Bar{0, kMemories - 1});
        push(op::Line{3, "Writing All Memories..."});
        push(op::HideLine{1});
        push(op::HideLine{2});
        push(op::StatusGroup{true});
        // The file's first record is laid over the caller's record before the first send.
        takeFirstLibraryRecord(file_.bytes, *record_);
        push(op::SendMemory{0, *record_});
        return;
    }
    // A memory's outcome came.
    ok_ = ok_ && lastOk_;
    push(op::Pause{kMemoryPause});
    // index_ runs from 0 to 67. Values 0..3 write memories 0..3, then 4..67 write memories 0..63.
    // The outcome for index_ 4 (memory 0, second time) shows bar 1, then index_ 5 sends memory 1.
    if (index_ >= kWrittenTwice) push(op::Bar{index_ - kWrittenTwice + 1, kMemories - 1});
    if (++index_ < kWrittenTwice + kMemories) {
        push(op::SendMemory{index_ < kWrittenTwice ? index_ : index_ - kWrittenTwice, *record_});
        return;
    }
    push(op::HideLine{2});
    push(op::HideBar{});
    push(op::Pause{kMemoriesEndPause});
    push(op::StatusGroup{false});
    finish(ok_);
}

void SectionProcedure::fillFactory() {
    push(op::Step{2});
    push(op::HideBar{}); // nothing here moves it
    push(op::HideLine{1});
    push(op::HideLine{2});
    // Nothing is sent unless every value is known; the dereferences below rely on this check.
    const std::string missing = missingFactoryValues(values_);
    if (!missing.empty()) {
        // Writing a default in place of what was not read would erase the amplifier's name
        // or change its lock.
        push(op::Line{3, "Factory Parameters not written."});
        push(op::StatusGroup{true});
        push(op::Error{missing});
        finish(false);
        return;
    }
    push(op::Line{3, "Writing Factory Parameters..."});
    push(op::StatusGroup{true});
    using What = op::SendFactoryFrame::What;
    // The record is always the fixed one: the revisions the window shows are not sent.
    push(op::SendFactoryFrame{What::Record, FactoryRecord{}, false, {}, {}});
    push(op::Pause{kFactoryPause});
    push(op::SendFactoryFrame{What::Lock, {}, *values_.locked, *values_.password8, {}});
    push(op::Pause{kFactoryPause});
    push(op::SendFactoryFrame{What::Name, {}, false, {}, *values_.name8});
    push(op::Line{3, "Factory Parameters written."});
    finish(true);
}

// The bar's maximum is the image size in bytes. Pages are written only if the flash access and
// both erases succeeded; otherwise the section goes straight to dspFinish.
void SectionProcedure::dspWriting() {
    push(op::Line{3, "Writing Dsp Firmware..."});
    push(op::Bar{0, static_cast<int>(DspImageArea::kSize)});
    push(op::HideLine{2});
    push(op::StatusGroup{true});
    index_ = 0;
    pc_ = 4;
    if (ok_)
        pushPage();
    else
        dspFinish();
}

void SectionProcedure::pushPage() {
    // A page's flash address is its index times the page size.
    op::WritePage page{static_cast<std::uint32_t>(index_ * DspImageArea::kPageSize), {}};
    const auto bytes = area_->page(static_cast<std::size_t>(index_));
    std::copy(bytes.begin(), bytes.end(), page.page.begin());
    push(std::move(page));
}

// FlashAccess off is sent even after a failure. pc_ 5 routes its outcome to the default case.
void SectionProcedure::dspFinish() {
    if (!ok_) {
        failure_ = kDspFailure;
        push(op::Line{1, failure_});
    }
    push(op::StatusGroup{false});
    push(op::Bar{0, kRestingBarMaximum});
    push(op::HideBar{});
    push(op::Pause{kDspEndPause});
    push(op::FlashAccess{false});
    pc_ = 5;
}

void SectionProcedure::fillDsp() {
    switch (pc_) {
    case 0: {
        push(op::Step{3});
        // A missing, empty or oversized image is refused before anything is sent.
        area_ = file_.ok() ? prepareDspArea(file_.bytes) : std::nullopt;
        if (!area_) {
            push(op::Error{file_.error});
            push(op::StatusGroup{false});
            finish(false);
            return;
        }
        push(op::Line{3, "Erasing Dsp Flash..."});
        push(op::Line{1, ""});
        push(op::Line{2, ""});
        push(op::StatusGroup{true});
        push(op::Pause{kDspStartPause});
        push(op::FlashAccess{true});
        pc_ = 1;
        return;
    }
    case 1: // flash access on; the erases follow only when it was granted
    // pc_ 1 receives the access outcome and erases sector 0 (pc_ becomes 2). pc_ 2 pauses and
    // erases the second sector (pc_ becomes 3).
    case 2: // the first sector erased
        ok_ = ok_ && lastOk_;
        if (pc_ == 2) push(op::Pause{kErasePause});
        if (ok_) {
            push(op::EraseSector{pc_ == 1 ? 0u : kSecondSector});
            ++pc_;
            return;
        }
        // On a failure, the pauses match those of the success path, so the section takes the same
        // time whichever request failed.
        if (pc_ == 1) push(op::Pause{kErasePause});
        push(op::Pause{kErasePause});
        push(op::Pause{kAfterErasePause});
        dspWriting();
        return;
    case 3: // the second sector erased
        ok_ = ok_ && lastOk_;
        push(op::Pause{kErasePause});
        push(op::Pause{kAfterErasePause});
        dspWriting();
        return;
    case 4: { // a page acknowledged, or not even sent four times
        const auto address = static_cast<std::uint32_t>(index_ * DspImageArea::kPageSize);
        // Plain assignment: a page is sent only while ok_ is true, so only the page's outcome
        // matters here.
        ok_ = lastOk_;
        if (ok_)
            push(op::DspProgress{address, static_cast<int>(address + DspImageArea::kPageSize),
                                 static_cast<int>(DspImageArea::kSize)});
        push(op::Pause{kFlashPagePause});
        // A page that is not acknowledged ends the writing: the flash is then known to be
        // incomplete, and the section reports it.
        if (ok_ && ++index_ < static_cast<int>(DspImageArea::kPages)) {
            pushPage();
            return;
        }
        dspFinish();
        return;
    }
    default: // flash access off
        ok_ = ok_ && lastOk_;
        push(op::Pause{kDspEndPause});
        finish(ok_);
        return;
    }
}

void SectionProcedure::fillMcu() {
    // A non-empty boot address selects initialization.
    const bool initialization = !bootAddress_.empty();
    switch (pc_) {
    case 0:
        push(op::Step{4});
        pc_ = 1;
        if (!initialization) {
            push(op::RequestIdentity{}); // its outcome changes nothing
            return;
        }
        // Initialization skips the identity request. In an update, that request's outcome arrives
        // at pc_ 1 and is not used.
        [[fallthrough]];
    case 1:
        if (!file_.ok()) {
            push(op::Error{file_.error});
            push(op::StatusGroup{false});
            finish(false);
            return;
        }
        push(op::Line{3, "Writing MCU Firmware..."});
        push(op::HideLine{2});
        push(op::Bar{0, kMcuBar});
        push(op::Line{1, "Preparing MCU data..."});
        push(op::StatusGroup{true});
        if (!initialization) {
            // Twice: one request may be lost, and a second one reaches a boot loader that is
            // already running harmlessly.
            push(op::Reset{});
            push(op::Pause{kResetPause});
            push(op::Reset{});
            push(op::Pause{kResetPause});
        }
        // An empty target means the amplifier that was found.
        push(op::Upload{bootAddress_, file_.bytes});
        pc_ = 2;
        return;
    default: {
        const std::string outcome = lastOk_ ? "Ok.File transfered" : "Error:" + lastError_;
        push(op::Line{1, outcome});
        // The transfer's outcome stays readable while the MCU starts.
        if (!lastOk_) {
            failure_ = outcome;
            push(op::Line{2, outcome});
        }
        push(op::Line{1, "Waiting...The MCU is starting up..."});
        push(op::HideBar{});
        push(op::Pause{kMcuStartUp});
        push(op::Line{1, ""});
        finish(lastOk_);
        return;
    }
    }
}

// ---- the runs

namespace {

// Runs one section to its end; nullopt when the shell ended the run.
std::optional<op::Done> runSection(SectionProcedure procedure, UpgradeShell& shell) {
    OpResult last;
    for (;;) {
        // Cancellation is checked before each operation, so a section stops between operations.
        if (shell.cancelled()) return std::nullopt;
        const UpgradeOp o = procedure.next(last);
        // Done is returned to the caller, not performed.
        if (const auto* done = std::get_if<op::Done>(&o)) return *done;
        last = shell.perform(o);
    }
}

} // namespace

UpgradeResult runUpgrade(const Sections& sections, const FactoryValues& factory,
                         MemoryImage& record, UpgradeShell& shell) {
    UpgradeResult result;
    UpgradeSequence sequence(sections);
    using Kind = UpgradeStep::Kind;
    // Cancellation is checked before each step of the sequence.
    for (UpgradeStep s = sequence.next(); s.kind != Kind::Done; s = sequence.next()) {
        if (shell.cancelled()) {
            result.cancelled = true;
            return result;
        }
        switch (s.kind) {
        case Kind::Check:
            // The check's outcome goes to the sequence, which decides whether the run stops.
            sequence.report(shell.perform(op::Check{}).ok());
            break;
        case Kind::Write: {
            std::optional<op::Done> done;
            switch (s.section) {
            case Section::Memories:
                done = runSection(
                    SectionProcedure::memories(shell.readFile(Section::Memories), record), shell);
                break;
            case Section::FactoryParameters:
                done = runSection(SectionProcedure::factory(factory), shell);
                break;
            case Section::Dsp:
                done = runSection(SectionProcedure::dsp(shell.readFile(Section::Dsp)), shell);
                break;
            case Section::Mcu:
                // Inside WRITE, the MCU section gets an empty boot address and takes the update
                // path.
                done = runSection(SectionProcedure::mcu(shell.readFile(Section::Mcu), {}), shell);
                break;
            }
            if (!done) {
                result.cancelled = true;
                return result;
            }
            // The sequence learns the outcome before the shell hears that the section ended.
            sequence.report(done->ok);
            shell.sectionEnded(s.section, done->ok, done->failure);
            break;
        }
        case Kind::Reset:
            // The reset's outcome is not used.
            shell.perform(op::Reset{});
            shell.perform(op::HideLine{1});
            break;
        case Kind::Pause:
            shell.perform(op::Pause{s.ms});
            break;
        case Kind::ShowPhase:
            shell.perform(op::Phase{s.text});
            break;
        case Kind::Done:
            break;
        }
    }
    // Every result field is taken from the sequence once it reports Done.
    result.stopped = sequence.stopped();
    result.succeeded = sequence.succeeded();
    result.firmwareWritten = sequence.firmwareWritten();
    result.failed = sequence.failed();
    result.finalText = sequence.finalText();
    return result;
}

bool runFactoryParameters(const FactoryValues& values, UpgradeShell& shell) {
    const auto done = runSection(SectionProcedure::factory(values), shell);
    // A cancelled run, where done is nullopt, counts as not sent.
    return done && done->ok;
}

bool runInit(const std::string& bootAddress, UpgradeShell& shell, std::string& failure) {
    const auto done =
        runSection(SectionProcedure::mcu(shell.readFile(Section::Mcu), bootAddress), shell);
    // failure stays empty when the shell cancelled the run.
    failure = done ? done->failure : std::string();
    if (done) shell.sectionEnded(Section::Mcu, done->ok, done->failure);
    return done && done->ok;
}

} // namespace amp
