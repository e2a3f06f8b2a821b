#pragma once
// One ParameterChange message that follows a change in an editor. It names the message, not
// its bytes: buildChannelMessage() copies them from the record just before the message goes,
// so a change made while an earlier message waits out its pause is carried as it then stands.

#include "CommandFrame.h"
#include "MemoryImage.h"
#include "ParameterChange.h"

namespace amp {

struct ChannelMessage {
    ParameterCode code = ParameterCode::SetOutputLevel;
    int channel = 0; // the output, or the input for the input codes; 0 for SetInputLevels
    // SetOutputEqBand, SetInputEqBand, SetDynEqBand: the band; SetCrossover: the
    // CrossoverFilter; SetLimiter: the LimiterValue; otherwise 0.
    int index = 0;
    friend bool operator==(const ChannelMessage&, const ChannelMessage&) = default;
};

// The channel editors' messages; any other code is a caller error (asserted) and writes nothing.
void buildChannelMessage(CommandFrame& frame, const MemoryImage& record, const ChannelMessage& m);

} // namespace amp
