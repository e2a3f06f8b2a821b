#pragma once
// Replies on the command socket. A reply carries no kind or code: the caller knows which
// request it answers and decodes it with that layout. Every decoder takes the datagram as
// received; bytes missing from a short datagram read as zero, and anything past 8192 bytes
// (the receive buffer) is never looked at. Texts stay 8-bit, as raw bytes in a std::string.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace amp {

// The receive buffer of every socket; longer datagrams are cut to this size.
inline constexpr std::size_t kMaxDatagram = 8192;

inline std::span<const std::uint8_t> clipDatagram(std::span<const std::uint8_t> datagram) {
    return datagram.first(std::min(datagram.size(), kMaxDatagram));
}

// The lock byte of the status reply and of a slot: 64 locked; the amplifiers report 255 when
// unlocked, and a slot starts so.
inline constexpr std::uint8_t kLockLocked = 64;
inline constexpr std::uint8_t kLockUnlocked = 255;

// Answers RequestStatus.
struct StatusReply {
    static constexpr std::size_t kFields = 10; // memory, lock, 8-byte password

    std::uint8_t currentMemory = 0;
    std::uint8_t lockState = 0;
    std::array<std::uint8_t, 8> password{}; // 8 bytes of 8-bit text, no terminator

    bool locked() const { return lockState == kLockLocked; }
    std::string passwordText() const { return std::string(password.begin(), password.end()); }

    static StatusReply decode(std::span<const std::uint8_t> datagram);
    friend bool operator==(const StatusReply&, const StatusReply&) = default;
};

// Answers RequestIdentity.
struct IdentityReply {
    static constexpr std::uint8_t kNoDate = 255; // in day

    std::uint8_t modelCode = 0;       // 7, 6 or 5
    std::uint8_t firmwareTimes10 = 0; // 0 = none recorded
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t yearSince2000 = 0;
    std::uint8_t auxPsuRevision = 0;
    std::uint8_t mainPsuRevision = 0;
    std::uint8_t amplifierRevision = 0;
    std::uint8_t dspRevision = 0;

    bool hasDate() const { return day != kNoDate; }

    static IdentityReply decode(std::span<const std::uint8_t> datagram);
    friend bool operator==(const IdentityReply&, const IdentityReply&) = default;
};

// Answers RequestDeviceName: bytes 0..22, so at most 23 characters.
struct DeviceNameReply {
    static constexpr std::size_t kNameSize = 23;

    std::string name;

    static DeviceNameReply decode(std::span<const std::uint8_t> datagram);
    friend bool operator==(const DeviceNameReply&, const DeviceNameReply&) = default;
};

// Answers RequestMemoryNames for memory m: the names of m (bytes 0..30) and m + 1 (bytes
// 32..62). Bytes 31 and 63 are taken as zero, so each name has at most 31 characters.
struct MemoryNamesReply {
    static constexpr std::size_t kNameSize = 31;
    static constexpr std::size_t kSecond = 32;

    std::string first;
    std::string second;

    static MemoryNamesReply decode(std::span<const std::uint8_t> datagram);
    friend bool operator==(const MemoryNamesReply&, const MemoryNamesReply&) = default;
};

// Answers WriteMemory, ActivateMemory and SaveMemory. After WriteMemory both bytes are zero
// when the amplifier found the CRC correct.
struct Acknowledge {
    static constexpr std::size_t kFields = 2;
    std::uint8_t result0 = 0;
    std::uint8_t result1 = 0;

    bool bothZero() const { return result0 == 0 && result1 == 0; }

    static Acknowledge decode(std::span<const std::uint8_t> datagram);
    friend bool operator==(const Acknowledge&, const Acknowledge&) = default;
};

} // namespace amp
