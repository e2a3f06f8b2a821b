#include "CTFTPClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amp {

namespace {
constexpr const char* kTooLarge = "Firmware file too large (max 33553919 bytes).";
static_assert(CTFTPClient::kMaxFileSize == 33553919);
} // namespace

CTFTPClient::CTFTPClient(int ackWaitMs) : ackWaitMs_(ackWaitMs) {}

CTFTPClient::~CTFTPClient() {
    Close();
}

CTFTPClient::Result CTFTPClient::StartPut(const char* localPath, const char* remoteName,
                                          const char* host, int port) {
    Close();
    if (!openSocket(host, port) || !openFile(localPath)) return Result::Failed;
    if (!out_.MakeWriteRequest(remoteName)) {
        SetErrorText("Can't create write req.");
        return Result::Failed;
    }
    // The request goes once: a server that does not answer it in time is not there.
    if (!SendPacket(out_) || !WaitAck(0, ackWaitMs_)) return Result::Failed;
    blockNumber_ = 1;
    totalBytes_ = 0;
    blockLoaded_ = false;
    state_ = State::Sending;
    return Result::Started;
}

CTFTPClient::Result CTFTPClient::Step() {
    if (state_ != State::Sending) {
        SetErrorText("Not started.");
        return Result::Failed;
    }
    if (socket_ < 0) {
        SetErrorText("Not connected.");
        return Result::Failed;
    }
    if (localFile_ == nullptr) {
        SetErrorText("Firmware File not opened.");
        return Result::Failed;
    }
    // A block that went unacknowledged in an earlier step is sent again, never skipped.
    if (!blockLoaded_ && !loadNextBlock()) return Result::Failed;
    return sendBlock();
}

void CTFTPClient::Close() {
    if (localFile_ != nullptr) {
        std::fclose(localFile_);
        localFile_ = nullptr;
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    blockLoaded_ = false;
    state_ = State::Idle;
}

void CTFTPClient::SetErrorText(const char* text) {
    std::snprintf(errorText_.data(), errorText_.size(), "%s", text);
}

bool CTFTPClient::openSocket(const char* host, int port) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        SetErrorText("Could not create socket.");
        return false;
    }
    receiveTimeoutUs_ = -1;
    // Never bound: the system picks the local port at the first send.
    peer_ = sockaddr_in{};
    peer_.sin_family = AF_INET;
    if (host == nullptr || inet_aton(host, &peer_.sin_addr) == 0) {
        SetErrorText("Invalid host address.");
        return false;
    }
    if (port < 1 || port > 65535) {
        SetErrorText("Invalid port.");
        return false;
    }
    peer_.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
}

bool CTFTPClient::openFile(const char* localPath) {
    localFile_ = localPath != nullptr ? std::fopen(localPath, "rb") : nullptr;
    if (localFile_ == nullptr) {
        SetErrorText("Can't open Firmware file.");
        return false;
    }
    // Refused before the server creates anything: such a file could never be finished.
    struct stat st {};
    if (fstat(fileno(localFile_), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxFileSize) {
        SetErrorText(kTooLarge);
        return false;
    }
    return true;
}

bool CTFTPClient::loadNextBlock() {
    // Also guards files whose size was not known at the start (pipes, growing files).
    if (blockNumber_ > kMaxBlocks) {
        SetErrorText(kTooLarge);
        return false;
    }
    std::array<std::uint8_t, kBlockSize> block;
    std::size_t count = 0;
    if (!std::feof(localFile_)) {
        count = std::fread(block.data(), 1, block.size(), localFile_);
        if (std::ferror(localFile_)) {
            SetErrorText("Firmware File read error");
            return false;
        }
    }
    lastBlock_ = count < block.size();
    out_.MakeData(blockNumber_, std::span(block).first(count));
    blockLoaded_ = true;
    return true;
}

CTFTPClient::Result CTFTPClient::sendBlock() {
    // Anything but the block's ACK (a timeout, a duplicate ACK, an ERROR, a stray datagram)
    // sends the block again. A transmission counts against the block's 7 only when its wait
    // ran out or the server answered with an ERROR: other datagrams (junk, duplicates) cost no
    // transmission, so a noisy network cannot end the step sooner than silence would; the
    // step's whole time stays bounded by 7 full waits.
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::milliseconds(
                                           static_cast<long long>(ackWaitMs_) * kMaxTransmissions);
    std::string serverError; // the text of the last ERROR the server sent in this step
    for (int counted = 0;;) {
        if (!SendPacket(out_)) return Result::Failed;
        if (WaitAck(blockNumber_, ackWaitMs_)) break;
        if (lastReceive_ == Receive::FromPeer && in_.IsError()) {
            ++counted;
            if (errorText_[0] == '#') serverError = errorText_.data();
        } else if (lastReceive_ == Receive::Nothing) {
            ++counted;
        }
        if (counted >= kMaxTransmissions || Clock::now() >= giveUp) {
            // The server's own reason, when it gave one, is what the user needs to see.
            SetErrorText(serverError.empty()
                             ? "No answer."
                             : ("No answer. Last server error: " + serverError).c_str());
            return Result::Failed;
        }
    }
    ++blockNumber_;
    totalBytes_ += out_.length() - 4;
    blockLoaded_ = false;
    if (!lastBlock_) return Result::Continue;
    std::fclose(localFile_);
    localFile_ = nullptr;
    state_ = State::Idle;
    return Result::Finished;
}

bool CTFTPClient::SendPacket(const CPacket& packet) {
    if (socket_ < 0) {
        SetErrorText("Not connected.");
        return false;
    }
    if (!packet.isValid()) {
        SetErrorText("Invalid packet.");
        return false;
    }
    const auto bytes = packet.bytes();
    if (bytes.empty()) return true;
    ssize_t n;
    do {
        n = ::sendto(socket_, bytes.data(), bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&peer_), sizeof peer_);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(bytes.size())) {
        SetErrorText("send error.");
        return false;
    }
    return true;
}

bool CTFTPClient::ReceivePacket(CPacket& packet, int timeoutMs) {
    if (socket_ < 0) {
        SetErrorText("Not connected.");
        return false;
    }
    packet.Clear();
    sockaddr_in from{};
    const char* failure = nullptr;
    lastReceive_ = Receive::Nothing;
    const ssize_t n = receiveWithin(packet.buffer(), from, timeoutMs, failure);
    if (n < 0) {
        SetErrorText(failure);
        return false;
    }
    lastReceive_ = Receive::Stray;
    // The server answers from its transfer port, so an answer from the same host redirects
    // what follows. A datagram from any other host is stray: it may not take the transfer
    // elsewhere, and it is never read as the awaited ACK.
    if (from.sin_family != AF_INET || from.sin_addr.s_addr != peer_.sin_addr.s_addr) {
        SetErrorText("No ACK found.");
        return false;
    }
    peer_ = from;
    lastReceive_ = Receive::FromPeer;
    if (n == 0) {
        SetErrorText("Connection Closed.");
        return false;
    }
    packet.setReceived(static_cast<int>(n));
    return true;
}

ssize_t CTFTPClient::receiveWithin(std::span<std::uint8_t> buffer, sockaddr_in& from, int timeoutMs,
                                   const char*& failure) {
    // The wait is the socket's receive time-out, so the process sleeps in the receive itself
    // and the arrival wakes it there: one system call per answer, where a wait for
    // readability followed by a receive takes two and a slower wake-up.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A receive time-out of zero would mean no time-out at all.
    long long us = std::max(timeoutMs * 1000LL, 1LL);
    for (;;) {
        if (us != receiveTimeoutUs_) {
            const timeval tv{static_cast<time_t>(us / 1000000),
                             static_cast<suseconds_t>(us % 1000000)};
            if (setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
                failure = "Select error.";
                return -1;
            }
            receiveTimeoutUs_ = us;
        }
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(socket_, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n >= 0) return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            failure = "Read wait timeout.";
            return -1;
        }
        if (errno != EINTR) {
            failure = "recv error.";
            return -1;
        }
        // A signal does not cut the wait short: wait for what is left of it.
        us = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (us <= 0) {
            failure = "Read wait timeout.";
            return -1;
        }
    }
}

bool CTFTPClient::WaitAck(std::int32_t block, int timeoutMs) {
    if (!ReceivePacket(in_, timeoutMs)) return false;
    if (in_.IsAck(block)) return true;
    std::array<char, 1024> text;
    if (in_.IsError() && in_.FormatError(text.data(), text.size())) {
        SetErrorText(text.data());
        return false;
    }
    SetErrorText("No ACK found.");
    return false;
}

} // namespace amp
