#pragma once
// The simulator's record (--record FILE): one line per datagram an amplifier received,
// "SECONDS AMP ADDRESS LOCALPORT SENDER:PORT SIZE HEX".

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace amp::test {

struct Recorded {
    double seconds = 0.0;
    int amp = 0;         // 1-based amplifier number
    std::string address; // the amplifier's address
    int localPort = 0;   // the amplifier's port it arrived on: 2861 commands, 2862 metering
    std::string sender;  // address:port
    std::vector<std::uint8_t> bytes;

    int kind() const { return bytes.empty() ? -1 : bytes[0]; }
    int code() const { return bytes.size() < 3 ? -1 : bytes[2]; }
    int arg(std::size_t i) const { return bytes.size() <= 3 + i ? -1 : bytes[3 + i]; }
    // A command frame (kind 4, 64 bytes) with this code on the command port.
    bool isCommand(int c) const {
        return localPort == 2861 && bytes.size() == 64 && kind() == 4 && code() == c;
    }
    bool startsWith(const std::vector<std::uint8_t>& head) const {
        return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
    }
};

// Every complete line of the record file, in order.
std::vector<Recorded> readRecord(const std::filesystem::path& file);
// One line; false when it is not a record line.
bool parseRecordLine(const std::string& line, Recorded& out);

} // namespace amp::test
