#pragma once
// The amplifier clipboard: a snapshot of one amplifier's 64 memories, taken by "Clone
// Amplifier" and written by "Paste Amplifier" into another amplifier of the same model. The
// rules that refuse a paste and the texts the paste shows live here; the main window only asks
// and sends.

#include "AmpRegistry.h"
#include "MemoryBank.h"

#include <cstdint>
#include <optional>
#include <string>

namespace amp {

struct AmpClipboard {
    static constexpr int kEmpty = -1;

    int sourceIndex = kEmpty;     // the amplifier the snapshot was taken from
    std::uint8_t sourceModel = 0; // its model index
    MemoryBank snapshot{};        // its 64 memories at the moment of cloning

    bool empty() const { return sourceIndex == kEmpty; }
    friend bool operator==(const AmpClipboard&, const AmpClipboard&) = default;
};

// Takes the snapshot of slot's memories; a later clone replaces it. Name, lock, password,
// mutes, standby and current memory stay with the amplifier.
void cloneAmplifier(AmpClipboard& clipboard, const AmpRegistry& registry, int slot);

enum class PasteRefusal {
    LockedTarget,   // the target amplifier is locked: its memories cannot be changed
    EmptyClipboard, // nothing cloned yet
    SameAmplifier,  // the snapshot came from the target itself
    OtherModel      // the target's model differs from the source's
};

// Why a paste onto target cannot go ahead, or nothing when it can.
std::optional<PasteRefusal> pasteRefusal(const AmpClipboard& clipboard, int target,
                                         std::uint8_t targetModel, bool targetLocked);
// The information message of a refusal.
const char* pasteRefusalText(PasteRefusal refusal);

// The confirmation question and the progress text, 8-bit like the device names they hold.
std::string pasteQuestion(std::string_view sourceName, std::string_view targetName);
std::string pasteProgressText(std::string_view targetName);

// Copies the snapshot over the target's 64 memories.
void pasteAmplifier(const AmpClipboard& clipboard, AmpRegistry& registry, int target);

} // namespace amp
