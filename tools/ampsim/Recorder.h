#pragma once
// The receive log: one line per datagram an amplifier received, flushed at once, so a test can
// read the exact frames a program sent while the simulator still runs.

#include "Amplifier.h"

#include <cstdio>
#include <string>

namespace ampsim {

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // "SECONDS AMP AMP-ADDRESS LOCAL-PORT SENDER:PORT LENGTH HEX"
    void datagram(double seconds, int amp, std::uint32_t ampAddress, std::uint16_t localPort,
                  Endpoint sender, Bytes data);

private:
    std::FILE* file_ = nullptr;
    std::string line_;
};

} // namespace ampsim
