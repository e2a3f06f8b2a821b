// The TFTP client's exchange waits on a socket, so its loop is not driven here: this feeds what
// the loop decides with, the received-datagram reading of its packet (acknowledgement of the
// block in flight, ERROR and its "#code:text"), and the packets it builds (write request,
// DATA), and checks them against the bytes: an ACK counts only for its exact block (never for
// one 65536 blocks away), an ERROR text stops at its terminator or at the datagram's end and
// is refused rather than cut when it does not fit, and a built packet holds exactly its fields
// or, when too long, nothing.
//
// Input: byte 0 the room for the error text, bytes 1..2 a block number; the rest is one
// received datagram and, cut at its first zero, a file name and a DATA payload.
#include "CTFTPClient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace amp;
using Packet = CTFTPClient::CPacket;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::span<const std::uint8_t> rest(data + 3, size - 3);
    const std::int32_t block = data[1] | (data[2] << 8);

    Packet in;
    const auto got = rest.first(std::min<std::size_t>(rest.size(), Packet::kCapacity));
    std::copy(got.begin(), got.end(), in.buffer().begin());
    in.setReceived(static_cast<int>(got.size()));
    const auto word = [&](std::size_t at) { return got[at] << 8 | got[at + 1]; };

    const bool ack = got.size() == 4 && word(0) == 4;
    if (in.IsAck(block) != (ack && word(2) == block)) std::abort();
    if (ack && (!in.IsAck(word(2)) || in.IsAck(word(2) + 65536) || in.IsAck(word(2) - 65536)))
        std::abort();
    const bool error = got.size() >= 4 && word(0) == 5;
    if (in.IsError() != error) std::abort();

    std::vector<char> text(data[0] + 1u, '\x7f');
    const std::size_t room = data[0];
    const bool formatted = in.FormatError(text.data(), room);
    if (formatted && !error) std::abort();
    if (error) {
        const auto body = got.subspan(4);
        const auto end = std::find(body.begin(), body.end(), 0);
        const std::string expected =
            "#" + std::to_string(word(2)) + ":" + std::string(body.begin(), end);
        // Never cut; refused only when it would not fit with the longest code and a little
        // to spare.
        if (formatted && (expected.size() >= room || std::string(text.data()) != expected))
            std::abort();
        if (!formatted && expected.size() + 8 <= room) std::abort();
    }
    if (text[room] != '\x7f') std::abort(); // nothing written past the room given

    // The first zero splits the rest into a file name and a payload.
    const auto zero = std::find(rest.begin(), rest.end(), 0);
    const std::string name(rest.begin(), zero);
    const auto payload = rest.subspan(std::min<std::size_t>(name.size() + 1, rest.size()));

    Packet out;
    const bool request = out.MakeWriteRequest(name.c_str());
    if (request != (name.size() <= 512)) std::abort();
    if (request) {
        std::string expected("\0\2", 2);
        expected += name + std::string(1, '\0') + "octet" + std::string(1, '\0');
        const auto bytes = out.bytes();
        if (std::string(bytes.begin(), bytes.end()) != expected) std::abort();
    }

    const std::int32_t dataBlock = block * 3;
    const bool made = out.MakeData(dataBlock, payload);
    if (made != (payload.size() + 4 <= Packet::kCapacity)) std::abort();
    const auto bytes = out.bytes();
    if (!made) {
        if (!bytes.empty() || out.isValid()) std::abort();
        // Invalid until cleared: nothing more is appended.
        if (out.AppendByte(1) || out.isValid()) std::abort();
        out.Clear();
        if (!out.isValid() || out.length() != 0) std::abort();
        return 0;
    }
    if (bytes.size() != payload.size() + 4 || out.GetWord(0) != 3 ||
        out.GetWord(2) != (dataBlock & 0xFFFF) ||
        !std::equal(payload.begin(), payload.end(), bytes.begin() + 4))
        std::abort();
    return 0;
}
