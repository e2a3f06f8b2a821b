/*
 * Holds one amplifier's memory bank for copying to another amplifier. Cloning stores the source's
 * model, a copy of its bank and its slot. pasteRefusal decides whether a paste may go ahead and
 * gives the user text for each refusal. pasteAmplifier then overwrites the target's bank in the
 * registry with the stored copy.
 */
#include "AmpClipboard.h"

namespace amp {

void cloneAmplifier(AmpClipboard& clipboard, const AmpRegistry& registry, int slot) {
    clipboard.sourceModel = registry.slot(slot).modelIndex;
    clipboard.snapshot = registry.bank(slot);
    clipboard.sourceIndex = slot;
}

std::optional<PasteRefusal> pasteRefusal(const AmpClipboard& clipboard, int target,
                                         std::uint8_t targetModel, bool targetLocked) {
    // The checks run in order and the first match wins. A locked target with an empty clipboard
    // reports LockedTarget.
    if (targetLocked) return PasteRefusal::LockedTarget;
    if (clipboard.empty()) return PasteRefusal::EmptyClipboard;
    if (clipboard.sourceIndex == target) return PasteRefusal::SameAmplifier;
    if (clipboard.sourceModel != targetModel) return PasteRefusal::OtherModel;
    return std::nullopt;
}

const char* pasteRefusalText(PasteRefusal refusal) {
    switch (refusal) {
    case PasteRefusal::LockedTarget:
        return "This Amplifier is locked. Unlock it first. No Copy allowed.";
    case PasteRefusal::EmptyClipboard:
        return "The Clipboard is empty. Clone an Amplifier first. No Copy allowed.";
    case PasteRefusal::SameAmplifier:
        return "The source data was cloned from this Amplifier. No Copy needed.";
    case PasteRefusal::OtherModel:
        return "The Clipboard data is from a different Amplifier Model. No Copy allowed.";
    }
    // Reached only for a value outside the enum; it yields an empty text.
    return "";
}

std::string pasteQuestion(std::string_view sourceName, std::string_view targetName) {
    // The target's name follows its colon without a space: the question has always read so.
    std::string text = "Ready to clone Device : ";
    // For example, "A" and "B" produce "Ready to clone Device : A in Device :B".
    text += sourceName;
    text += " in Device :";
    text += targetName;
    return text;
}

std::string pasteProgressText(std::string_view targetName) {
    return "Sending data to Device : " + std::string(targetName);
}

// No checks are made here. The caller uses pasteRefusal first to rule out a locked target, another
// model or the same amplifier.
void pasteAmplifier(const AmpClipboard& clipboard, AmpRegistry& registry, int target) {
    registry.bank(target) = clipboard.snapshot;
}

} // namespace amp
