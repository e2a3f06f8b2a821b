#pragma once
// Writes one local file to a TFTP server (RFC 1350 "put", octet mode, 512-byte blocks, one
// block in flight). Every call blocks until its exchange is complete or has timed out; the
// caller drives the transfer with Step() and refreshes its display between calls:
//
//     CTFTPClient client;
//     auto r = client.StartPut(path, "", host, 69);
//     while (r == CTFTPClient::Result::Continue) r = client.Step();
//     // Finished, or Failed with GetErrorText()
//
// Texts (paths, names, the error text) are 8-bit and zero-terminated.

#include <array>
#include <cstdint>
#include <cstdio>
#include <netinet/in.h>
#include <span>
#include <sys/types.h>

namespace amp {

class CTFTPClient {
public:
    // Result of StartPut and Step. The numbers are the ones callers have always compared with.
    enum class Result : int {
        Failed = 1,   // see GetErrorText()
        Started = 2,  // StartPut: the server accepted the write
        Continue = 2, // Step: the block was acknowledged and more are to come
        Finished = 3, // Step: the last block was acknowledged
    };

    // How long the client waits for each answer of the server.
    static constexpr int kAckWaitMs = 8000;
    // Transmissions of one DATA block (the first and 6 repeats) before the step gives up.
    static constexpr int kMaxTransmissions = 7;
    static constexpr int kBlockSize = 512;
    // Block numbers travel as 16 bits and are not wrapped, so a file may use 65535 blocks:
    // it must be shorter than 65535 * 512 bytes (the last block is always short).
    static constexpr int kMaxBlocks = 65535;
    static constexpr long long kMaxFileSize = static_cast<long long>(kMaxBlocks) * kBlockSize - 1;

    // One datagram in a fixed 1024-byte buffer, being built or just received.
    class CPacket {
    public:
        static constexpr int kCapacity = 1024;

        void Clear();
        // Each Append fails on an invalid packet; one that would overflow the buffer makes
        // the packet invalid until Clear().
        bool AppendByte(std::uint8_t b);
        bool AppendBytes(std::span<const std::uint8_t> data);
        bool AppendWord(std::uint16_t w); // big-endian
        bool AppendString(const char* s); // without the terminator; null appends nothing
        std::uint16_t GetWord(int pos) const;

        // Exactly 4 bytes, opcode 4 and the block field equal to the (unwrapped) counter.
        bool IsAck(std::int32_t block) const;
        bool IsError() const; // at least 4 bytes, opcode 5
        // "#code:text" of an ERROR packet; fails when out is null or the text does not fit.
        bool FormatError(char* out, std::size_t capacity) const;

        // WRQ in octet mode; fails when name is longer than 512 characters.
        bool MakeWriteRequest(const char* name);
        // DATA with the low 16 bits of block.
        bool MakeData(std::int32_t block, std::span<const std::uint8_t> data);

        int length() const { return length_; }
        bool isValid() const { return length_ >= 0; }
        std::span<const std::uint8_t> bytes() const;
        // Receiving: the whole buffer to fill, then the count received.
        std::span<std::uint8_t, kCapacity> buffer() { return buffer_; }
        void setReceived(int count) { length_ = count; }

    private:
        std::array<std::uint8_t, kCapacity> buffer_{};
        std::int32_t length_ = 0; // -1: overflowed
    };

    // ackWaitMs: the wait for each answer; the program always uses kAckWaitMs.
    explicit CTFTPClient(int ackWaitMs = kAckWaitMs);
    virtual ~CTFTPClient();
    CTFTPClient(const CTFTPClient&) = delete;
    CTFTPClient& operator=(const CTFTPClient&) = delete;

    // Ends any earlier transfer, sends the write request for remoteName to host:port (host is
    // dotted-decimal IPv4) and waits for its acknowledgement. Failed or Started.
    Result StartPut(const char* localPath, const char* remoteName, const char* host, int port);
    // Sends the next block until it is acknowledged. A block gets kMaxTransmissions waits that
    // run out or ERROR answers (other datagrams send it again without counting), and the step
    // at most kMaxTransmissions full waits in all; then it fails with "No answer.", followed by
    // " Last server error: " and the server's last ERROR ("#code:text") when it sent one.
    // Continue, Finished, or Failed. After a failure the transfer may be given up, or Step()
    // called again: it sends the same block again, never a later one.
    Result Step();

    std::int32_t GetBlockNumber() const { return blockNumber_; }
    std::int32_t GetTotalBytes() const { return totalBytes_; }
    const char* GetErrorText() const { return errorText_.data(); }
    // Closes the file and the socket; Idle.
    void Close();

private:
    enum class State { Idle, Sending };
    // What the latest ReceivePacket got: no datagram (time-out or error), a datagram from
    // another host, or one from the server's host.
    enum class Receive { Nothing, Stray, FromPeer };

    void SetErrorText(const char* text);
    bool SendPacket(const CPacket& packet);
    bool ReceivePacket(CPacket& packet, int timeoutMs);
    bool WaitAck(std::int32_t block, int timeoutMs);
    ssize_t receiveWithin(std::span<std::uint8_t> buffer, sockaddr_in& from, int timeoutMs,
                          const char*& failure);
    bool openSocket(const char* host, int port);
    bool openFile(const char* localPath);
    bool loadNextBlock();
    Result sendBlock();

    std::array<char, 1024> errorText_{};
    std::FILE* localFile_ = nullptr;
    std::int32_t blockNumber_ = 0;
    std::int32_t totalBytes_ = 0;
    State state_ = State::Idle;
    int socket_ = -1;
    sockaddr_in peer_{};

    int ackWaitMs_;
    long long receiveTimeoutUs_ = -1; // the socket's receive time-out as last set
    CPacket out_;                     // the request or the DATA block in flight
    CPacket in_;                      // the latest datagram received
    bool blockLoaded_ = false;        // out_ holds a block not yet acknowledged
    bool lastBlock_ = false;
    Receive lastReceive_ = Receive::Nothing;
};

} // namespace amp
