#pragma once
// What the start-up scan tells the user about amplifiers that did not answer: one message for
// the whole scan instead of one per timed-out request.

#include <span>
#include <string>

namespace amp {

struct ScanOutcome {
    int slot = 0;
    std::string ip;
    bool statusRead = false;     // identity and status arrived
    bool nameRead = false;       // the device name arrived too
    int namePairsMissing = 0;    // memory-name requests left unanswered (0..32)
    bool currentMissing = false; // the current memory's settings were asked for and not read
    int memoriesRead = 0;        // reading every memory: how many were read, in order (0..64)
    friend bool operator==(const ScanOutcome&, const ScanOutcome&) = default;
};

// One line per amplifier that missed something, in slot order; empty when all answered.
std::string scanReport(std::span<const ScanOutcome> outcomes);

} // namespace amp
