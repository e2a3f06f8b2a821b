#pragma once
// One amplifier memory: a fixed 1024-byte record, held byte for byte in the amplifier, the
// bank, memory transfers and files. Editors change fields in place; whole records move as
// byte blocks. The inner layout of the channel blocks lives with the channel block views.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace amp {

struct MemoryImage {
    static constexpr std::size_t kSize = 1024;

    // Header offsets.
    static constexpr std::size_t kSignature = 0; // u16, 0xABBA
    static constexpr std::size_t kRouting = 2;   // u32 routing bit set
    static constexpr std::size_t kEarthLift = 6; // u8, 1 on / 0 off
    static constexpr std::size_t kName = 8;      // 32 bytes of 8-bit text
    static constexpr std::size_t kNameSize = 32;
    static constexpr std::size_t kInputEq = 40; // 4 x 64
    static constexpr std::size_t kInputEqSize = 64;
    static constexpr std::size_t kInputDelay = 296; // 4 x 6
    static constexpr std::size_t kInputDelaySize = 6;
    static constexpr std::size_t kOutput = 320; // 4 x 150
    static constexpr std::size_t kOutputSize = 150;
    static constexpr std::size_t kLabels = 920; // 4 x 16
    static constexpr std::size_t kLabelSize = 16;
    static constexpr std::size_t kInputLevels = 984; // 4 x s16
    static constexpr std::size_t kReserved = 992;    // 32 zero bytes

    static constexpr std::uint16_t kSignatureValue = 0xABBA;
    static constexpr std::uint32_t kDefaultRouting = 0x00008421;

    std::array<std::uint8_t, kSize> bytes{};

    friend bool operator==(const MemoryImage&, const MemoryImage&) = default;

    std::span<std::uint8_t, kSize> span() { return bytes; }
    std::span<const std::uint8_t, kSize> span() const { return bytes; }

    std::uint16_t signature() const;
    std::uint32_t routing() const;
    void setRouting(std::uint32_t word);
    bool earthLift() const { return bytes[kEarthLift] == 1; }
    void setEarthLift(bool on) { bytes[kEarthLift] = on ? 1 : 0; }

    // The memory name in 8-bit text: bytes up to the first zero or the end of the field.
    std::string name() const;
    // Stores at most 32 bytes; a shorter name is followed by a zero byte, and the bytes after
    // that zero are left as they were.
    void setName(std::string_view name8);

    // Output label o (0..3): exactly 16 bytes unless a zero byte ends it early; it never reads
    // into the next label.
    std::string label(int output) const;
    // Stores at most 16 bytes; a shorter label is followed by a zero byte.
    void setLabel(int output, std::string_view label8);

    std::int16_t inputLevel(int input) const;
    void setInputLevel(int input, std::int16_t tenthsDb);

    // The byte range of one channel block, for the channel block views.
    std::span<std::uint8_t> inputEqBlock(int input) { return block(kInputEq, kInputEqSize, input); }
    std::span<std::uint8_t> inputDelayBlock(int input) {
        return block(kInputDelay, kInputDelaySize, input);
    }
    std::span<std::uint8_t> outputBlock(int output) { return block(kOutput, kOutputSize, output); }
    std::span<const std::uint8_t> inputEqBlock(int input) const {
        return block(kInputEq, kInputEqSize, input);
    }
    std::span<const std::uint8_t> inputDelayBlock(int input) const {
        return block(kInputDelay, kInputDelaySize, input);
    }
    std::span<const std::uint8_t> outputBlock(int output) const {
        return block(kOutput, kOutputSize, output);
    }

private:
    std::span<std::uint8_t> block(std::size_t base, std::size_t size, int i) {
        return std::span<std::uint8_t>(bytes).subspan(base + size * static_cast<std::size_t>(i),
                                                      size);
    }
    std::span<const std::uint8_t> block(std::size_t base, std::size_t size, int i) const {
        return std::span<const std::uint8_t>(bytes).subspan(
            base + size * static_cast<std::size_t>(i), size);
    }
};

// Reads 8-bit text from a fixed field: up to the first zero byte or the end of the field.
std::string readField(std::span<const std::uint8_t> field);
// Writes 8-bit text into a fixed field: at most field.size() bytes, then one zero byte when
// there is room. Bytes after that zero are not touched.
void writeField(std::span<std::uint8_t> field, std::string_view text8);

} // namespace amp
