#pragma once
// The 64-byte command datagram: byte 0 frame kind, byte 1 zero, byte 2 command code (kind
// Command) or memory index (memory kinds), arguments from byte 3, numbers little-endian, texts
// 8-bit. The control application builds every command in one long-lived frame: each setter
// writes only its own bytes, so bytes a command does not define keep what an earlier command
// left there.

#include "MessageIndex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace amp {

struct CommandFrame {
    static constexpr std::size_t kSize = 64;
    static constexpr std::size_t kKind = 0;
    static constexpr std::size_t kCode = 2; // command code or memory index
    static constexpr std::size_t kArgs = 3; // first argument byte

    std::array<std::uint8_t, kSize> bytes{};

    friend bool operator==(const CommandFrame&, const CommandFrame&) = default;

    std::span<const std::uint8_t, kSize> span() const { return bytes; }

    // Bytes 0..2: kind, reserved zero, code or memory index.
    CommandFrame& setHeader(FrameKind kind, std::uint8_t codeOrIndex);
    CommandFrame& setCommand(CommandCode code) {
        return setHeader(FrameKind::Command, static_cast<std::uint8_t>(code));
    }
    CommandFrame& setKind(FrameKind kind) {
        bytes[kKind] = static_cast<std::uint8_t>(kind);
        return *this;
    }
    FrameKind kind() const { return static_cast<FrameKind>(bytes[kKind]); }
    std::uint8_t code() const { return bytes[kCode]; }

    // Argument writers. Positions are byte offsets in the frame; a write that would run past
    // the end of the frame is a caller error (asserted) and is cut at the frame's end.
    CommandFrame& setByte(std::size_t at, std::uint8_t value);
    CommandFrame& setU16(std::size_t at, std::uint16_t value);
    CommandFrame& setBytes(std::size_t at, std::span<const std::uint8_t> data);
    // A text field of `size` bytes: the 8-bit text, cut to the field, then zeros up to the
    // field's end. The command defines the whole field, so all of it is written.
    CommandFrame& setText(std::size_t at, std::size_t size, std::string_view text8);
};

} // namespace amp
