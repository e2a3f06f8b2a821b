/*
 * Builds the user's message after a scan, one line per amplifier that lacked its status, name,
 * name pairs or current memory, joined by newlines.
 */
#include "ScanReport.h"

namespace amp {

std::string scanReport(std::span<const ScanOutcome> outcomes) {
    std::string text;
    for (const ScanOutcome& o : outcomes) {
        // Slots are shown one-based, so slot 0 reads "Amplifier 1".
        const std::string who = "Amplifier " + std::to_string(o.slot + 1) + " (IP: " + o.ip + ")";
        std::string line;
        if (!o.statusRead) {
            line = who + " is not responding: shown as not read, its memories are not changed.";
        } else if (!o.nameRead || o.namePairsMissing > 0 || o.currentMissing) {
            line = who + " answered in part:";
            if (!o.nameRead) line += " device name not read;";
            if (o.namePairsMissing > 0)
                line += " " + std::to_string(o.namePairsMissing * 2) + " memory names not read;";
            if (o.currentMissing) line += " current memory's settings not read;";
            // The last item's trailing ';' becomes the closing full stop.
            line.back() = '.';
        }
        if (line.empty()) continue;
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

} // namespace amp
