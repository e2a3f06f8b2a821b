/*
 * Decodes each command-socket reply by first copying its leading bytes into a zero-filled array of
 * fixed size. Every decoder then reads fixed offsets, whatever the datagram's length.
 */
#include "Replies.h"

#include "MemoryImage.h"

#include <algorithm>

namespace amp {
namespace {

// The first N bytes of the datagram, with zeros where it is shorter.
template <std::size_t N>
std::array<std::uint8_t, N> leading(std::span<const std::uint8_t> datagram) {
    std::array<std::uint8_t, N> out{};
    // A datagram longer than N gives only its first N bytes; a shorter one leaves zeros at the
    // end.
    std::copy_n(datagram.begin(), std::min(N, datagram.size()), out.begin());
    return out;
}

} // namespace

StatusReply StatusReply::decode(std::span<const std::uint8_t> datagram) {
    const auto b = leading<10>(datagram);
    StatusReply r;
    r.currentMemory = b[0];
    r.lockState = b[1];
    // The password is bytes 2 to 9.
    std::copy_n(b.begin() + 2, r.password.size(), r.password.begin());
    return r;
}

IdentityReply IdentityReply::decode(std::span<const std::uint8_t> datagram) {
    const auto b = leading<10>(datagram);
    // Byte 5 is skipped: bytes 0 to 4 fill the model code through the year, and bytes 6 to 9 the
    // four revisions.
    return IdentityReply{b[0], b[1], b[2], b[3], b[4], b[6], b[7], b[8], b[9]};
}

DeviceNameReply DeviceNameReply::decode(std::span<const std::uint8_t> datagram) {
    const auto b = leading<kNameSize>(datagram);
    // readField stops at the first zero, so 23 bytes with no zero give a 23-character name.
    return DeviceNameReply{readField(b)};
}

MemoryNamesReply MemoryNamesReply::decode(std::span<const std::uint8_t> datagram) {
    // Reads 63 bytes. The second name starts at 32, so byte 31 enters neither name and byte 63 is
    // never read.
    const auto b = leading<kSecond + kNameSize>(datagram);
    const std::span<const std::uint8_t> s(b);
    return MemoryNamesReply{readField(s.first(kNameSize)),
                            readField(s.subspan(kSecond, kNameSize))};
}

Acknowledge Acknowledge::decode(std::span<const std::uint8_t> datagram) {
    const auto b = leading<2>(datagram);
    return Acknowledge{b[0], b[1]};
}

} // namespace amp
