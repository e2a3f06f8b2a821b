/*
 * Parses TFTP requests and builds ACK and ERROR packets. TftpReceiver runs the receiving side of
 * one write: start answers the request, onPacket takes DATA and client ERRORs, and onTimeout
 * resends the last ACK until kMaxTimeouts is passed. Every answer comes back as bytes for the
 * caller to send, and an empty vector means send nothing. Once Failed, the receiver answers
 * nothing more.
 */
#include "Tftp.h"

#include <algorithm>
#include <cctype>

namespace ampsim {
namespace tftp {

std::optional<Request> parseRequest(Bytes p) {
    // Four bytes is the smallest possible request: two opcode bytes plus two empty strings with
    // their terminators. The opcode's high byte must be zero.
    if (p.size() < 4 || p[0] != 0 || (p[1] != kRrq && p[1] != kWrq)) return std::nullopt;
    Request r;
    r.opcode = p[1];
    std::size_t at = 2;
    auto text = [&](std::string& out) {
        // Each string runs to its zero byte, and at moves past it; a missing terminator rejects
        // the whole request.
        const auto end = std::find(p.begin() + static_cast<std::ptrdiff_t>(at), p.end(), 0);
        if (end == p.end()) return false;
        out.assign(p.begin() + static_cast<std::ptrdiff_t>(at), end);
        at = static_cast<std::size_t>(end - p.begin()) + 1;
        return true;
    };
    if (!text(r.filename) || !text(r.mode)) return std::nullopt;
    // Only the mode is lower-cased, so OCTET matches in start while the filename keeps its case.
    for (auto& c : r.mode)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r; // options after the mode (RFC 2347) are ignored: no OACK, plain ACK 0
}

std::vector<std::uint8_t> ack(std::uint16_t block) {
    return {0, kAck, static_cast<std::uint8_t>(block >> 8),
            static_cast<std::uint8_t>(block & 0xFF)};
}

std::vector<std::uint8_t> error(std::uint16_t code, const std::string& text) {
    // The layout is two opcode bytes, two code bytes, the text and a zero byte;
    // value-initialisation supplies p[0] and the terminator.
    std::vector<std::uint8_t> p(4 + text.size() + 1);
    p[1] = kError;
    p[2] = static_cast<std::uint8_t>(code >> 8);
    p[3] = static_cast<std::uint8_t>(code & 0xFF);
    std::copy(text.begin(), text.end(), p.begin() + 4);
    return p;
}

} // namespace tftp

std::vector<std::uint8_t> TftpReceiver::fail(std::uint16_t code, const std::string& text,
                                             bool send) {
    state_ = State::Failed;
    failure_ = text;
    return send ? tftp::error(code, text) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> TftpReceiver::acknowledge(std::uint16_t block) {
    lastAck_ = tftp::ack(block);
    timeouts_ = 0;
    return lastAck_;
}

std::vector<std::uint8_t> TftpReceiver::start(const tftp::Request& request) {
    // The codes follow RFC 1350: 4 is an illegal operation, 0 is not defined and 2 is an access
    // violation. An errorAtBlock of 0 refuses the request itself.
    if (request.opcode != tftp::kWrq) return fail(4, "Only writes are accepted");
    if (request.mode != "octet") return fail(0, "Only octet mode is accepted");
    if (errorAtBlock_ == 0u) return fail(2, "Flash write error");
    return acknowledge(0);
}

std::vector<std::uint8_t> TftpReceiver::onPacket(Bytes p) {
    if (state_ == State::Failed) return {};
    // A client ERROR ends the transfer without an answer, since TFTP does not acknowledge errors.
    if (p.size() >= 4 && p[0] == 0 && p[1] == tftp::kError)
        return fail(0, "client sent an error", false);
    if (p.size() < 4 || p[0] != 0 || p[1] != tftp::kData) return {};
    const auto block = be16(p, 2);
    // With expected_ at 5, a repeated block 4 gets lastAck_ again and block 7 gets nothing. After
    // Done, expected_ is already past the final block, so only that block is re-acknowledged. When
    // expected_ has wrapped to 0, the cast turns -1 into 65535.
    if (state_ == State::Done || block != expected_) {
        // A repeated block whose ACK went astray: acknowledge it again, store nothing.
        return block == static_cast<std::uint16_t>(expected_ - 1) ? lastAck_
                                                                  : std::vector<std::uint8_t>{};
    }
    const std::size_t length = p.size() - 4;
    if (length > tftp::kBlockSize) return fail(4, "Block too long");
    ++blocks_;
    // blocks_ counts accepted blocks from 1 and ignores the 16-bit wrap. An errorAtBlock of 3
    // fails on the third new block and stores none of it.
    if (errorAtBlock_ && *errorAtBlock_ == blocks_) return fail(2, "Flash write error");
    data_.insert(data_.end(), p.begin() + 4, p.end());
    ++expected_;
    // A block shorter than 512 bytes, an empty one included, ends the transfer.
    if (length < tftp::kBlockSize) state_ = State::Done;
    return acknowledge(block);
}

std::vector<std::uint8_t> TftpReceiver::onTimeout() {
    if (state_ != State::Receiving) return {};
    // Each acknowledge resets timeouts_, so only the ninth timeout in a row with no new ACK gives
    // up, and it does so silently.
    if (++timeouts_ > kMaxTimeouts) return fail(0, "Transfer timed out", false);
    return lastAck_;
}

} // namespace ampsim
