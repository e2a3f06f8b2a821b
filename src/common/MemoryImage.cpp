/*
 * Implements the record's field accessors on its byte array at the header offsets. Numbers go
 * through the little-endian helpers and texts through readField and writeField. Labels and input
 * levels are found at their base offset plus index times slot size.
 */
#include "MemoryImage.h"

#include "Bytes.h"

#include <algorithm>
#include <cassert>

namespace amp {

std::string readField(std::span<const std::uint8_t> field) {
    // With no zero byte, the whole field becomes the text, so a full 32-byte name reads back as 32
    // characters.
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), end);
}

void writeField(std::span<std::uint8_t> field, std::string_view text8) {
    const std::size_t n = std::min(field.size(), text8.size());
    std::copy_n(reinterpret_cast<const std::uint8_t*>(text8.data()), n, field.begin());
    // A text that fills the field gets no terminator; readField then stops at the field's end.
    if (n < field.size()) field[n] = 0;
}

std::uint16_t MemoryImage::signature() const {
    return getU16(bytes, kSignature);
}
std::uint32_t MemoryImage::routing() const {
    return getU32(bytes, kRouting);
}
void MemoryImage::setRouting(std::uint32_t word) {
    putU32(bytes, kRouting, word);
}

std::string MemoryImage::name() const {
    return readField(std::span<const std::uint8_t>(bytes).subspan(kName, kNameSize));
}
void MemoryImage::setName(std::string_view name8) {
    writeField(std::span<std::uint8_t>(bytes).subspan(kName, kNameSize), name8);
}

std::string MemoryImage::label(int output) const {
    assert(output >= 0 && output < 4);
    // Label o starts at 920 + 16 o, so output 2 starts at 952.
    return readField(std::span<const std::uint8_t>(bytes).subspan(
        kLabels + kLabelSize * static_cast<std::size_t>(output), kLabelSize));
}
void MemoryImage::setLabel(int output, std::string_view label8) {
    assert(output >= 0 && output < 4);
    writeField(std::span<std::uint8_t>(bytes).subspan(
                   kLabels + kLabelSize * static_cast<std::size_t>(output), kLabelSize),
               label8);
}

std::int16_t MemoryImage::inputLevel(int input) const {
    // Input i's level sits at 984 + 2 i. The index is not asserted here, so callers keep it to
    // 0..3 to stay within bytes 984 to 991.
    return getS16(bytes, kInputLevels + 2 * static_cast<std::size_t>(input));
}
void MemoryImage::setInputLevel(int input, std::int16_t tenthsDb) {
    putS16(bytes, kInputLevels + 2 * static_cast<std::size_t>(input), tenthsDb);
}

} // namespace amp
