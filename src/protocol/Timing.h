#pragma once
// One place for every pause, time-out and timer interval: tests of long sequences run them
// scaled down through the environment variable AMP_TIME_SCALE; the programs never set it.

#include <cstdint>

namespace amp {

// The protocol's pauses and time-outs, in unscaled milliseconds.

// The pause after every command frame before the next one to any amplifier.
inline constexpr int kFramePauseMs = 50;
// The least time between two requests to one amplifier on a truncating millisecond clock: the
// frame pause plus one, since a difference of 51 whole milliseconds is the least that
// guarantees 50 real ones.
inline constexpr std::int64_t kPacingMs = kFramePauseMs + 1;
// The least time between a reply and the next request to its amplifier: duplicates of the
// reply come within it and are dropped as the request leaves.
inline constexpr std::int64_t kReplySettleMs = 50;
// The metering period: the tick that refreshes the meters and lights from the status records
// and the unit in which a silent status stream is counted.
inline constexpr int kMeteringPeriodMs = 120;
// The pause after a round of metering switches, before the stream is watched.
inline constexpr int kMeteringPauseMs = 500;
// How long the start-up listens for announcements.
inline constexpr int kDiscoveryWindowMs = 4000;
// The exchanges' time-outs.
inline constexpr int kReadTimeoutMs = 2000;
inline constexpr int kWriteTimeoutMs = 5000;
inline constexpr int kActivateTimeoutMs = 12000;
inline constexpr int kSaveTimeoutMs = 8000;
inline constexpr int kStartupTimeoutMs = 4000; // identity chain, memory names
// The least time added to an amplifier's quiet wait.
inline constexpr std::int64_t kQuietMarginMs = 250;
// The pause before and after a selection's frames.
inline constexpr int kSelectionPauseMs = 200;
// The close: the pause before its frames (longer after a save, which the amplifier is still
// storing), and the pause between deselecting and enabling the channels.
inline constexpr int kShutdownPauseMs = 200;
inline constexpr int kShutdownAfterSavePauseMs = 500;
// A whole amplifier pasted: the pause before its memories go out and the one after them, with
// the paste's message shown; in demo mode, where nothing goes out, the message stays as long.
inline constexpr int kPasteFirstPauseMs = 100;
inline constexpr int kPasteLastPauseMs = 400;
inline constexpr int kPasteDemoPauseMs = 2000;

// AMP_TIME_SCALE (default 1.0; a missing, unparsable or non-positive value counts as 1.0),
// read once.
double timeScale();

// max(1, round(ms * timeScale())) for ms > 0; 0 (and anything below) stays 0.
int scaledMs(int ms);

} // namespace amp
