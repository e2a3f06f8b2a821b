/*
 * Builds the ordered step lists the shell runs, with no I/O: start-up, metering on or off, a
 * subscription round, a new selection and shutdown. Each list is read from the registry at the
 * moment it is built, so a step's slot list reflects that moment. Demo registries skip serial
 * reads and subscriptions, and shutdown yields nothing for them.
 */
#include "Session.h"

#include "AmpModel.h"
#include "AmpRegistry.h"
#include "Timing.h"

namespace amp {

namespace {

bool present(const AmpRegistry& registry, int slot) {
    return registry.slot(slot).present;
}

} // namespace

SessionSteps startUpSteps(const AmpRegistry& registry, ScanPacing pacing) {
    SessionSteps out;
    // Demo mode is never serial; a serial start turns metering off, then reads the current memory
    // of each present amplifier whose status arrived.
    const bool serial = !registry.demo() && pacing == ScanPacing::Serial;
    if (serial) {
        out.emplace_back(step::MeteringAll{false});
        for (int i = 0; i < registry.count(); ++i)
            if (present(registry, i) && registry.slot(i).statusRead)
                out.emplace_back(step::ReadCurrentMemory{i});
    }
    out.emplace_back(step::Report{});
    // Selects the first present slot, or slot 0 when none is present.
    int first = 0;
    while (first < registry.count() && !present(registry, first))
        ++first;
    const int selected = first < registry.count() ? first : 0;
    out.emplace_back(step::Select{selected, true});
    out.emplace_back(step::GeneratorOff{selected, true});
    // Serially, each present slot gets its own Subscribe with the default flags; at once, one
    // SubscribeRound follows instead.
    if (serial) {
        for (int i = 0; i < registry.count(); ++i)
            if (present(registry, i)) out.emplace_back(step::Subscribe{i});
    }
    // Demo mode and serial pacing both end by switching metering on for all.
    if (!registry.demo() && pacing == ScanPacing::AtOnce)
        out.emplace_back(step::SubscribeRound{});
    else
        out.emplace_back(step::MeteringAll{true});
    return out;
}

SessionSteps meteringSteps(const AmpRegistry& registry, bool on) {
    SessionSteps out;
    // Only slots whose status was read get a Metering step, present or not.
    for (int i = 0; i < registry.count(); ++i)
        if (registry.slot(i).statusRead) out.emplace_back(step::Metering{i, on, true});
    // The metering pause follows the last Metering step even when none were emitted.
    out.emplace_back(step::Pause{kMeteringPauseMs});
    if (on) out.emplace_back(step::WatchStreams{});
    return out;
}

SessionSteps subscriptionRoundSteps(const AmpRegistry& registry) {
    SessionSteps out;
    for (int i = 0; i < registry.count(); ++i)
        if (present(registry, i) && registry.slot(i).statusRead)
            out.emplace_back(step::Subscribe{i, false});
    // One pause for the round: every amplifier's next frame comes after it.
    if (!out.empty()) out.emplace_back(step::Pause{static_cast<int>(kPacingMs)});
    for (int i = 0; i < registry.count(); ++i)
        if (registry.slot(i).statusRead) out.emplace_back(step::Metering{i, true, false});
    out.emplace_back(step::Pause{kMeteringPauseMs});
    out.emplace_back(step::WatchStreams{});
    return out;
}

SessionSteps selectionSteps(const AmpRegistry& registry, int slot) {
    SessionSteps out;
    // Every present slot is deselected, then `slot` is selected and its generator switched off,
    // with the whole list placed between two pauses.
    out.emplace_back(step::Pause{kSelectionPauseMs});
    for (int i = 0; i < registry.count(); ++i)
        if (present(registry, i)) out.emplace_back(step::Select{i, false});
    out.emplace_back(step::Select{slot, true});
    out.emplace_back(step::GeneratorOff{slot, false});
    out.emplace_back(step::Pause{kSelectionPauseMs});
    return out;
}

SessionSteps shutdownSteps(const AmpRegistry& registry, bool saved) {
    SessionSteps out;
    if (registry.demo()) return out;
    out.emplace_back(step::Pause{saved ? kShutdownAfterSavePauseMs : kShutdownPauseMs});
    // Amplifiers left with their generator on would go on putting out the test signal.
    const int selected = registry.selected();
    // The selected slot's generator is switched off whatever its flag says; the others only when
    // marked on.
    out.emplace_back(step::GeneratorOff{selected, false});
    for (int i = 0; i < registry.count(); ++i)
        if (i != selected && registry.slot(i).generatorOn)
            out.emplace_back(step::GeneratorOff{i, false});
    // Every slot up to count is deselected, present or not.
    for (int i = 0; i < registry.count(); ++i)
        out.emplace_back(step::Select{i, false});
    out.emplace_back(step::Pause{kShutdownPauseMs});
    // Enables each output channel that the slot's model has.
    for (int i = 0; i < registry.count(); ++i)
        for (int ch = 0; ch < modelFor(registry.slot(i).modelIndex).outputChannels; ++ch)
            out.emplace_back(step::EnableChannel{i, ch});
    return out;
}

} // namespace amp
