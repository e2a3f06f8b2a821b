// Building and reading the datagrams of a TFTP write. All 16-bit fields are big-endian.

#include "CTFTPClient.h"

#include <cstring>

namespace amp {

namespace {
constexpr std::uint16_t kOpWrq = 2;
constexpr std::uint16_t kOpData = 3;
constexpr std::uint16_t kOpAck = 4;
constexpr std::uint16_t kOpError = 5;
constexpr std::size_t kMaxNameLength = 512;
} // namespace

using Packet = CTFTPClient::CPacket;

// Clearing zeroes the whole buffer and also makes an overflowed packet (length -1) valid again, so
// every Make method starts from an empty, usable packet.
void Packet::Clear() {
    buffer_.fill(0);
    length_ = 0;
}

bool Packet::AppendByte(std::uint8_t b) {
    if (!isValid()) return false;
    // A full buffer marks the packet overflowed instead of dropping the byte, so the rest of an &&
    // chain of appends fails too.
    if (length_ >= kCapacity) {
        length_ = -1;
        return false;
    }
    buffer_[static_cast<std::size_t>(length_++)] = b;
    return true;
}

bool Packet::AppendBytes(std::span<const std::uint8_t> data) {
    if (!isValid()) return false;
    // length_ is not negative here, so the free space cannot underflow: with 4 bytes of header, a
    // 512-byte block needs 512 of the 1020 left.
    if (data.size() > static_cast<std::size_t>(kCapacity - length_)) {
        length_ = -1;
        return false;
    }
    // The copy is skipped for an empty span, whose data() may be null.
    if (!data.empty()) std::memcpy(buffer_.data() + length_, data.data(), data.size());
    length_ += static_cast<std::int32_t>(data.size());
    return true;
}

// The high byte goes first: 0x0102 is stored as 01 02.
bool Packet::AppendWord(std::uint16_t w) {
    return AppendByte(static_cast<std::uint8_t>(w >> 8)) &&
           AppendByte(static_cast<std::uint8_t>(w & 0xFF));
}

bool Packet::AppendString(const char* s) {
    if (s == nullptr) return true;
    for (; *s != '\0'; ++s) {
        if (!AppendByte(static_cast<std::uint8_t>(*s))) return false;
    }
    return true;
}

// There is no range check: IsAck and IsError test the length first, and && stops before GetWord
// when the packet is too short.
std::uint16_t Packet::GetWord(int pos) const {
    const auto at = static_cast<std::size_t>(pos);
    return static_cast<std::uint16_t>((buffer_[at] << 8) | buffer_[at + 1]);
}

bool Packet::IsAck(std::int32_t block) const {
    // The block word is compared with the unwrapped counter, so a counter of 65536 or more never
    // matches any ACK.
    return length_ == 4 && GetWord(0) == kOpAck && static_cast<std::int32_t>(GetWord(2)) == block;
}

bool Packet::IsError() const {
    return length_ >= 4 && GetWord(0) == kOpError;
}

bool Packet::FormatError(char* out, std::size_t capacity) const {
    if (out == nullptr || !IsError()) return false;
    // The text ends at its terminator or at the end of the datagram, whichever comes first:
    // a server's text without a terminator must not run into the rest of the buffer.
    const auto* text = reinterpret_cast<const char*>(buffer_.data() + 4);
    // IsError guarantees at least 4 bytes, so length_ - 4 is never negative.
    const std::size_t textLength = strnlen(text, static_cast<std::size_t>(length_ - 4));
    // The 10 bytes cover '#', the at most five digits of a 16-bit code, ':' and the terminator.
    if (textLength + 10 > capacity) return false;
    std::snprintf(out, capacity, "#%i:%.*s", static_cast<int>(GetWord(2)),
                  static_cast<int>(textLength), text);
    return true;
}

bool Packet::MakeWriteRequest(const char* name) {
    // The name is checked before Clear, so a refused name leaves the packet as it was. At 512
    // characters the WRQ is 2 + 512 + 1 + 5 + 1 = 521 bytes.
    if (name != nullptr && std::strlen(name) > kMaxNameLength) return false;
    Clear();
    return AppendWord(kOpWrq) && AppendString(name) && AppendByte(0) && AppendString("octet") &&
           AppendByte(0);
}

bool Packet::MakeData(std::int32_t block, std::span<const std::uint8_t> data) {
    Clear();
    // Only the low 16 bits are kept: block 65536 would go out as 0.
    return AppendWord(kOpData) && AppendWord(static_cast<std::uint16_t>(block & 0xFFFF)) &&
           AppendBytes(data);
}

std::span<const std::uint8_t> Packet::bytes() const {
    // An overflowed packet is seen as empty.
    return std::span<const std::uint8_t>(buffer_).first(isValid() ? length_ : 0);
}

} // namespace amp
