/*
 * Routes a ChannelMessage to the builder for its parameter code, filling the frame from the record
 * as it stands at the moment of sending. Depending on the code, the message's index is passed on
 * as a band number or cast to CrossoverFilter or LimiterValue.
 */
#include "ChannelMessage.h"

#include <cassert>

namespace amp {

void buildChannelMessage(CommandFrame& frame, const MemoryImage& record, const ChannelMessage& m) {
    switch (m.code) {
    case ParameterCode::SetInputLevels:
        // Channel and index play no part in this message.
        buildSetInputLevels(frame, record);
        return;
    case ParameterCode::SetOutputEqBand:
        buildSetOutputEqBand(frame, record, m.channel, m.index);
        return;
    case ParameterCode::SetInputEqBand:
        buildSetInputEqBand(frame, record, m.channel, m.index);
        return;
    case ParameterCode::SetOutputDelay:
        buildSetOutputDelay(frame, record, m.channel);
        return;
    case ParameterCode::SetInputDelay:
        buildSetInputDelay(frame, record, m.channel);
        return;
    case ParameterCode::SetCrossover:
        // index carries the CrossoverFilter value as an int, the form pasteChannel() stores.
        buildSetCrossover(frame, record, m.channel, static_cast<CrossoverFilter>(m.index));
        return;
    case ParameterCode::SetLimiter:
        buildSetLimiter(frame, record, m.channel, static_cast<LimiterValue>(m.index));
        return;
    case ParameterCode::SetOutputLevel:
        buildSetOutputLevel(frame, record, m.channel);
        return;
    case ParameterCode::SetDynEqBypass:
        buildSetDynEqBypass(frame, record, m.channel);
        return;
    case ParameterCode::SetDynEqBand:
        buildSetDynEqBand(frame, record, m.channel, m.index);
        return;
    case ParameterCode::SetImpedance:
        buildSetImpedance(frame, record, m.channel);
        return;
    default:
        break;
    }
    // Reached only for codes outside the list above. In builds without assertions the frame is
    // left untouched.
    assert(false && "not a channel editor's message");
}

} // namespace amp
