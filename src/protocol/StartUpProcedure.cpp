#include "StartUpProcedure.h"

#include "AmpRegistry.h"
#include "ExchangeAction.h"

namespace amp {

namespace {

constexpr int kDemoAmplifiers = 4;

} // namespace

StartUpProcedure::StartUpProcedure(AmpRegistry& registry, Options options)
    : registry_(registry), options_(options) {}

StartUpProcedure::~StartUpProcedure() = default;

StartUpActions StartUpProcedure::start(Millis now) {
    StartUpActions out;
    if (phase_ != Phase::Idle) return out;
    if (options_.demo) {
        setDemoRegistry();
        finish(StartUpResult::Demo);
        return out;
    }
    out.emplace_back(startup::Overlay{"Scanning Devices..."});
    phase_ = Phase::FirstPause;
    until_ = now + kFirstPauseMs;
    return out;
}

StartUpActions StartUpProcedure::onAnnouncement(std::span<const std::uint8_t> datagram,
                                                Millis now) {
    StartUpActions out;
    if (phase_ != Phase::Listening) return out;
    // Heard once the window's time is over: the window closes without it.
    if (now >= until_) {
        endListening(now, out);
        return out;
    }
    if (const auto line = discovery_.onAnnouncement(datagram))
        out.emplace_back(ScanAction{-1, action::Log{*line}});
    return out;
}

StartUpActions StartUpProcedure::listenFailed(Millis now) {
    StartUpActions out;
    if (phase_ != Phase::Listening) return out;
    discovery_.close();
    toDemo(now, out);
    return out;
}

StartUpActions StartUpProcedure::onDatagram(std::span<const std::uint8_t> datagram,
                                            std::string_view sender, Millis now) {
    StartUpActions out;
    if (phase_ != Phase::Reading) return out;
    take(scan_->onDatagram(datagram, sender, now), now, out);
    return out;
}

StartUpActions StartUpProcedure::onTimer(Millis now) {
    StartUpActions out;
    switch (phase_) {
    case Phase::FirstPause:
        if (now < until_) break;
        if (!options_.hostFound) {
            toDemo(now, out);
            break;
        }
        // The shell answers an unusable socket with listenFailed().
        phase_ = Phase::Listening;
        until_ = now + kListeningMs;
        out.emplace_back(startup::Listen{true});
        break;
    case Phase::Listening:
        if (now >= until_) endListening(now, out);
        break;
    case Phase::Reading:
        take(scan_->onTimer(now), now, out);
        break;
    case Phase::Settle:
        if (now >= until_) finish(StartUpResult::Read);
        break;
    case Phase::DemoPause:
        if (now < until_) break;
        setDemoRegistry();
        finish(StartUpResult::NobodyHeard);
        break;
    case Phase::Idle:
    case Phase::Done:
        break;
    }
    return out;
}

std::optional<Millis> StartUpProcedure::nextWake() const {
    switch (phase_) {
    case Phase::FirstPause:
    case Phase::Listening:
    case Phase::Settle:
    case Phase::DemoPause:
        return until_;
    case Phase::Reading:
        return scan_->nextWake();
    case Phase::Idle:
    case Phase::Done:
        break;
    }
    return std::nullopt;
}

void StartUpProcedure::sentAt(int slot, Millis t) {
    if (scan_) scan_->sentAt(slot, t);
}

void StartUpProcedure::endListening(Millis now, StartUpActions& out) {
    discovery_.close();
    if (discovery_.count() == 0) {
        out.emplace_back(startup::Listen{false});
        toDemo(now, out);
        return;
    }
    mergeIntoRegistry(registry_, discovery_.entries());
    registry_.setDemo(false);
    // An amplifier that does not answer its identity and status is not asked for anything
    // more (FastScan); whatever went missing is told once, in the outcomes.
    std::vector<int> slots;
    for (int i = 0; i < registry_.count(); ++i)
        if (registry_.slot(i).present) slots.push_back(i);
    FastScan::Plan plan{.pacing = ScanPacing::Serial};
    // At once, each amplifier's reads also switch its metering off first and end with its
    // current memory; one after the other, the steps after the reads do both.
    if (options_.pacing == ScanPacing::AtOnce)
        plan = {.meteringOffFirst = true, .currentMemory = true, .pacing = ScanPacing::AtOnce};
    out.emplace_back(startup::ReadsBegin{slots, options_.pacing});
    scan_ = std::make_unique<FastScan>(registry_, std::move(slots), plan);
    phase_ = Phase::Reading;
    take(scan_->start(now), now, out);
}

void StartUpProcedure::toDemo(Millis now, StartUpActions& out) {
    out.emplace_back(startup::Overlay{"No Devices found. Switching to Demo Mode..."});
    phase_ = Phase::DemoPause;
    until_ = now + kDemoPauseMs;
}

void StartUpProcedure::take(const ScanActions& actions, Millis now, StartUpActions& out) {
    for (const ScanAction& a : actions)
        if (!applyStore(registry_, a.action)) out.emplace_back(a);
    if (scan_->done()) readsEnded(now, out);
}

void StartUpProcedure::readsEnded(Millis now, StartUpActions& out) {
    outcomes_ = scan_->outcomes();
    out.emplace_back(startup::ReadsEnd{});
    // The reads at once read the current memories too: each one read is logged as the reads
    // one after the other log theirs.
    if (options_.pacing == ScanPacing::AtOnce) {
        for (int i = 0; i < registry_.count(); ++i)
            if (registry_.slot(i).present && registry_.slot(i).statusRead)
                out.emplace_back(
                    ScanAction{-1, action::Log{"Caja Actual:" + std::to_string(i + 1)}});
    }
    // The next frame to any of them, from whatever comes next, waits for its pause too.
    const auto last = scan_->lastSent();
    if (last && *last + FastScan::kPacing > now) {
        phase_ = Phase::Settle;
        until_ = *last + FastScan::kPacing + 1;
        return;
    }
    finish(StartUpResult::Read);
}

void StartUpProcedure::finish(StartUpResult result) {
    phase_ = Phase::Done;
    result_ = result;
}

void StartUpProcedure::setDemoRegistry() {
    registry_.setDemo(true);
    registry_.setCount(kDemoAmplifiers);
    for (int i = 0; i < kDemoAmplifiers; ++i)
        registry_.slot(i).present = true;
}

} // namespace amp
