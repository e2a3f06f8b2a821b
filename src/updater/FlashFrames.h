#pragma once
// Builders of the frames only the updater sends: the factory record, the lock, the sensor
// request and the three DSP flash frames. Like every builder, each owns the bytes it sets and
// nothing else; the shells never write a frame byte.

#include "CommandFrame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace amp {

// The amplifier's factory record as WriteFactoryRecord carries it in bytes 3..10: day, month,
// year within the century, a zero byte, then the AUX PSU, MAIN PSU, amplifier and DSP
// revisions.
struct FactoryRecord {
    std::array<std::uint8_t, 8> bytes{1, 7, 16, 0, 6, 6, 6, 6};
    friend bool operator==(const FactoryRecord&, const FactoryRecord&) = default;
};

// Code 0x23, bytes 3..10: the record.
void buildWriteFactoryRecord(CommandFrame& frame, const FactoryRecord& record);
// Code 0x29: byte 3 = 0x40 to lock or 0xFF to unlock; bytes 4..11 the 8-bit password, cut to
// 8 bytes; a shorter one is followed by zeros up to byte 11, so no byte of an earlier command
// travels in the password field.
void buildSetLock(CommandFrame& frame, bool locked, std::string_view password8);
// Code 0x2A: the temperature-sensor detection request, no arguments.
void buildRequestSensors(CommandFrame& frame);

// The long frame of the DSP flash commands: the usual head (kind, zero, byte 2), a 24-bit
// address in bytes 2..4 (low byte first), byte 5 zero, one 256-byte page from byte 6. While
// flash access is on, every flash frame travels with 262 bytes; otherwise with 64.
struct FlashFrame {
    static constexpr std::size_t kSize = 262;
    static constexpr std::size_t kShortSize = 64;
    static constexpr std::size_t kPageSize = 256;
    static constexpr std::size_t kData = 6;

    std::array<std::uint8_t, kSize> bytes{};
    friend bool operator==(const FlashFrame&, const FlashFrame&) = default;

    // The first `length` bytes (64 or 262).
    std::span<const std::uint8_t> first(std::size_t length) const {
        return std::span<const std::uint8_t>(bytes).first(length);
    }
};

// Kind 0x11, byte 2 = 1 (on) or 0 (off); the page field is cleared.
void buildSetFlashAccess(FlashFrame& frame, bool on);
// Kind 0x13, bytes 2..5 the sector address and a zero; the page field is cleared.
void buildEraseFlashSector(FlashFrame& frame, std::uint32_t address);
// Kind 0x12, bytes 2..5 the page address and a zero, bytes 6..261 the page.
void buildWriteFlashPage(FlashFrame& frame, std::uint32_t address,
                         std::span<const std::uint8_t, FlashFrame::kPageSize> page);

} // namespace amp
