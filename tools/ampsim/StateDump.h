#pragma once
// Writes each amplifier's state into a folder: its memories as a library file, its DSP flash,
// the last MCU image it received and its settings as JSON.

#include "Amplifier.h"

#include <string>

namespace ampsim {

struct DumpedAmp {
    int number = 0; // 1-based
    const AmpState* state = nullptr;
    const char* phase = "running"; // "running", "boot loader" or "starting"
};

// Files are written under temporary names and renamed, so a reader never sees half a file.
bool dumpState(const std::string& dir, const DumpedAmp& amp, std::string& error);
std::string settingsJson(const DumpedAmp& amp);

} // namespace ampsim
