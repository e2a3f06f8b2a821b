/*
 * Implements the frame's setters. Each writes only the bytes it is given, clips them at the
 * 64-byte end and returns the frame so that calls chain.
 */
#include "CommandFrame.h"

#include <algorithm>
#include <cassert>

namespace amp {
namespace {

// How many of `n` bytes starting at `at` fit into the frame.
std::size_t fitting(std::size_t at, std::size_t n) {
    // The assert catches an overrun in debug builds. With asserts off, the clamp below keeps the
    // write inside the frame: at 62 with n 4 gives 2, and at 64 or beyond gives 0.
    assert(at <= CommandFrame::kSize && n <= CommandFrame::kSize - at);
    return at >= CommandFrame::kSize ? 0 : std::min(n, CommandFrame::kSize - at);
}

} // namespace

CommandFrame& CommandFrame::setHeader(FrameKind kind, std::uint8_t codeOrIndex) {
    bytes[kKind] = static_cast<std::uint8_t>(kind);
    // Byte 1 is set to zero on every header write, whatever an earlier command left there.
    bytes[1] = 0;
    bytes[kCode] = codeOrIndex;
    return *this;
}

CommandFrame& CommandFrame::setByte(std::size_t at, std::uint8_t value) {
    if (fitting(at, 1) == 1) bytes[at] = value;
    return *this;
}

CommandFrame& CommandFrame::setU16(std::size_t at, std::uint16_t value) {
    // The low byte goes first, as for every number in the frame.
    const std::uint8_t le[2] = {static_cast<std::uint8_t>(value),
                                static_cast<std::uint8_t>(value >> 8)};
    return setBytes(at, le);
}

CommandFrame& CommandFrame::setBytes(std::size_t at, std::span<const std::uint8_t> data) {
    std::copy_n(data.begin(), fitting(at, data.size()),
                bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
}

CommandFrame& CommandFrame::setText(std::size_t at, std::size_t size, std::string_view text8) {
    const std::size_t field = fitting(at, size);
    // A text shorter than the field leaves field - n bytes to zero: a 5-byte name in a 32-byte
    // field writes 5 text bytes and then 27 zeros.
    const std::size_t n = std::min(field, text8.size());
    auto out = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    out = std::copy_n(reinterpret_cast<const std::uint8_t*>(text8.data()), n, out);
    std::fill_n(out, field - n, std::uint8_t{0});
    return *this;
}

} // namespace amp
