/*
 * Packs a MemoryImage and its CRC into a 1026-byte datagram, and checks a received datagram before
 * handing back its record.
 */
#include "MemoryData.h"

#include "Bytes.h"
#include "Crc16.h"

#include <algorithm>

namespace amp {

MemoryData MemoryData::fromImage(const MemoryImage& image) {
    MemoryData data;
    std::copy(image.bytes.begin(), image.bytes.end(), data.bytes.begin());
    // The CRC goes into bytes 1024 and 1025, low byte first.
    putU16(data.bytes, MemoryImage::kSize, crc16(image.bytes));
    return data;
}

std::optional<MemoryImage> MemoryData::read(std::span<const std::uint8_t> datagram) {
    if (datagram.size() != kSize) return std::nullopt;
    const auto record = datagram.first(MemoryImage::kSize);
    // The CRC covers only the 1024 record bytes, not the two trailer bytes.
    if (crc16(record) != getU16(datagram, MemoryImage::kSize)) return std::nullopt;
    MemoryImage image;
    std::copy(record.begin(), record.end(), image.bytes.begin());
    return image;
}

} // namespace amp
