/*
 * Wraps each channel's byte block of a record in a typed view made from the first kSize bytes of
 * the span the record returns. The mutable and const overloads mirror each other. Channel numbers
 * are checked only by assertion, so builds without asserts rely on callers passing 0..3.
 */
#pragma once
// Typed access to the channel blocks of a record by channel number (0..3).

#include "InputDelayEntry.h"
#include "InputEqBlock.h"
#include "MemoryImage.h"
#include "OutputChannelBlock.h"

#include <cassert>
#include <cstdint>

namespace amp {

inline constexpr int kChannels = 4;

constexpr bool isChannel(int c) {
    return c >= 0 && c < kChannels;
}

inline InputEqBlock inputEq(MemoryImage& m, int input) {
    assert(isChannel(input));
    // first<kSize>() makes a fixed-extent span, so the block the record returns must hold at least
    // kSize bytes.
    return InputEqBlock(m.inputEqBlock(input).first<InputEqBlock::kSize>());
}
inline ConstInputEqBlock inputEq(const MemoryImage& m, int input) {
    assert(isChannel(input));
    return ConstInputEqBlock(m.inputEqBlock(input).first<ConstInputEqBlock::kSize>());
}
inline InputDelayEntry inputDelay(MemoryImage& m, int input) {
    assert(isChannel(input));
    return InputDelayEntry(m.inputDelayBlock(input).first<InputDelayEntry::kSize>());
}
inline ConstInputDelayEntry inputDelay(const MemoryImage& m, int input) {
    assert(isChannel(input));
    return ConstInputDelayEntry(m.inputDelayBlock(input).first<ConstInputDelayEntry::kSize>());
}
inline OutputChannelBlock outputChannel(MemoryImage& m, int output) {
    assert(isChannel(output));
    return OutputChannelBlock(m.outputBlock(output).first<OutputChannelBlock::kSize>());
}
inline ConstOutputChannelBlock outputChannel(const MemoryImage& m, int output) {
    assert(isChannel(output));
    return ConstOutputChannelBlock(m.outputBlock(output).first<ConstOutputChannelBlock::kSize>());
}

} // namespace amp
