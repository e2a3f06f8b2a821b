#pragma once
// The amplifier's test generator as the input editor's controls set it: only these texts hold
// it (it is not part of any record). The main window keeps one for the run and sends it.

#include <QString>

namespace amp {

struct TestGeneratorSettings {
    bool on = false;   // "Test Signal"
    int signal = 0;    // 0 pink noise, 1 white noise, 2 sine
    QString sineText;  // Hz, an integer
    QString levelText; // dB, one decimal
};

} // namespace amp
