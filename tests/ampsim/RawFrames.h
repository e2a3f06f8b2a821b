#pragma once
// The program side of the protocol for the simulator's tests: frames built by hand, without
// any of the application's code, sent with the shared test support's UdpPeer.

#include "SimProcess.h"
#include "TempDir.h"
#include "UdpPeer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace simtest {

using amp::test::Bytes;
using amp::test::Datagram;
using amp::test::readFile;
using amp::test::SimProcess;
using amp::test::TempDir;
using amp::test::UdpPeer;
using amp::test::writeFile;

constexpr std::uint16_t kCommandPort = 2861;
constexpr std::uint16_t kMeterPort = 2862;

// A 64-byte command frame: kind 4, the code in byte 2, the arguments from byte 3.
Bytes command(std::uint8_t code, const Bytes& args = {});
// A frame of another kind, `size` bytes long, with byte 2 onward taken from `from2`.
Bytes frame(std::uint8_t kind, const Bytes& from2, std::size_t size = 64);
Bytes text(const std::string& s, std::size_t size); // zero-filled field
// CRC-16/CCITT-FALSE, table-driven.
std::uint16_t crc16(const std::uint8_t* data, std::size_t size);
// A 1024-byte record followed by its CRC, low byte first.
Bytes memoryData(const Bytes& record);

} // namespace simtest
