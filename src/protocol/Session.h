#pragma once
// The procedures of a session with the amplifiers, without I/O: what the start-up does once
// the amplifiers are read, and what the close sends. Each returns its steps in order; the
// shell performs them one after another (every command frame followed by the frame pause),
// and the window shows what they did.

#include <variant>
#include <vector>

namespace amp {

class AmpRegistry;

// How the start-up paces its reads: one amplifier after the other, or all at once (each
// amplifier still paced on its own).
enum class ScanPacing { Serial, AtOnce };

namespace step {
struct Pause {
    int ms = 0;
};
struct MeteringAll { // SetMetering to every amplifier whose status was read, then the pause
    bool on = false;
};
struct ReadCurrentMemory { // quiet: a failure goes into the start-up's one report
    int slot = 0;
};
struct Report {}; // what went missing in the reads, told once
struct Select {   // the slot becomes the selected one; SetSelected
    int slot = 0;
    bool on = true;
};
struct GeneratorOff { // the test generator off, at its start-up level when `reset`
    int slot = 0;
    bool reset = false;
};
struct Subscribe { // the slot's status stream asked for, and its meter index
    int slot = 0;
    bool paced = true; // the frame pause after it; in a round, one pause follows them all
};
struct Metering { // SetMetering to one amplifier
    int slot = 0;
    bool on = false;
    bool paced = true;
};
struct WatchStreams {};   // the offline watch of every subscribed stream starts afresh
struct SubscribeRound {}; // every stream asked for in one round, then metering on in another
struct EnableChannel {
    int slot = 0;
    int channel = 0;
};
} // namespace step

using SessionStep =
    std::variant<step::Pause, step::MeteringAll, step::ReadCurrentMemory, step::Report,
                 step::Select, step::GeneratorOff, step::Subscribe, step::SubscribeRound,
                 step::EnableChannel, step::Metering, step::WatchStreams>;
using SessionSteps = std::vector<SessionStep>;

// The start-up once the amplifiers' identities and names are read (the reads at once also
// switched metering off and read the current memories already): metering off and the current
// memories read one after the other, the report, the first present slot selected, its test
// generator reset, every present amplifier subscribed, metering on. In demo mode only the
// selection, the generator and the metering step remain (they send nothing there).
SessionSteps startUpSteps(const AmpRegistry& registry, ScanPacing pacing);

// Metering on or off: SetMetering to every amplifier whose status was read, each followed by
// the frame pause, then the metering pause; switched on, the streams are watched from then.
SessionSteps meteringSteps(const AmpRegistry& registry, bool on);

// Subscriptions and metering in two rounds of one frame to each amplifier (the reads at once):
// every present amplifier whose status was read subscribed, one pause, metering on to each,
// the metering pause, the streams watched from then.
SessionSteps subscriptionRoundSteps(const AmpRegistry& registry);

// Selecting `slot`: a pause, every present slot deselected, `slot` selected and its test
// generator off, a pause.
SessionSteps selectionSteps(const AmpRegistry& registry, int slot);

// The close: a first pause (longer after a save), every test generator that is on switched
// off (the selected amplifier's always), every slot deselected, a pause, and every output
// channel of each slot's model enabled. Nothing in demo mode.
SessionSteps shutdownSteps(const AmpRegistry& registry, bool saved);

} // namespace amp
