/*
 * Writes the receive log through a stdio file opened with "w", which truncates any earlier log.
 * Each datagram becomes one text line: a formatted head, then the payload as lowercase hex, two
 * digits per byte, built in the reused line_ buffer.
 */
#include "Recorder.h"

#include <cerrno>
#include <cstring>

namespace ampsim {

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

bool Recorder::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) error = "cannot write record file '" + path + "': " + std::strerror(errno);
    return file_ != nullptr;
}

void Recorder::datagram(double seconds, int amp, std::uint32_t ampAddress, std::uint16_t localPort,
                        Endpoint sender, Bytes data) {
    // If open was never called or it failed, logging does nothing.
    if (!file_) return;
    static constexpr char kHex[] = "0123456789abcdef";
    char head[96];
    std::snprintf(head, sizeof head, "%.6f %d %s %u %s %zu ", seconds, amp,
                  addressText(ampAddress).c_str(), localPort, toString(sender).c_str(),
                  data.size());
    line_.assign(head);
    for (std::uint8_t b : data) {
        line_.push_back(kHex[b >> 4]);
        line_.push_back(kHex[b & 0xF]);
    }
    line_.push_back('\n');
    std::fwrite(line_.data(), 1, line_.size(), file_);
    std::fflush(file_);
}

} // namespace ampsim
