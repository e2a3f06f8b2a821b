#pragma once
// One simulated amplifier: its stored state and how it answers what arrives on its command
// and metering ports. No sockets here: a datagram goes in, the reply (if any) comes out, and
// the simulator moves the bytes.

#include "Record.h"
#include "Wire.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ampsim {

inline constexpr std::size_t kMemoryCount = 64;
inline constexpr std::size_t kFlashSize = 128 * 1024;
inline constexpr std::size_t kFlashSector = 64 * 1024;
inline constexpr std::size_t kFlashPage = 256;

// An IPv4 address and port, both in host byte order.
struct Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};
std::string toString(Endpoint e);         // "127.0.0.1:30305"
std::string addressText(std::uint32_t a); // "127.0.0.2"

struct FactoryRecord {
    bool recorded = true;
    std::uint8_t day = 17, month = 5, year = 16;       // year within the century
    std::array<std::uint8_t, 4> revisions{2, 3, 4, 5}; // AUX PSU, MAIN PSU, AMPLIFIER, DSP
    friend bool operator==(const FactoryRecord&, const FactoryRecord&) = default;
};

struct TestGenerator {
    bool on = false;
    std::uint8_t signal = 0; // 0 pink noise, 1 white noise, 2 sine
    std::uint16_t frequency = 1000;
    std::int16_t level = -1200; // tenths of dB
};

struct PowerLimiter {
    std::int16_t threshold = 0, attack = 0, release = 0;
};

// Acknowledge pairs this amplifier answers with.
namespace ack {
inline constexpr std::array<std::uint8_t, 2> kOk{0x00, 0x00};
inline constexpr std::array<std::uint8_t, 2> kBadCrc{0xEE, 0x01};
inline constexpr std::array<std::uint8_t, 2> kBadLength{0xEE, 0x02};
inline constexpr std::array<std::uint8_t, 2> kBadIndex{0xEE, 0x03};
inline constexpr std::array<std::uint8_t, 2> kFlashRefused{0xEE, 0x04};
} // namespace ack

struct AmpState {
    std::uint32_t address = 0;
    std::string mac;
    std::uint8_t modelCode = 7;
    std::uint8_t firmware = 24; // version x 10
    std::optional<std::uint8_t> firmwareAfterUpload;
    FactoryRecord factory;
    std::array<std::uint8_t, 32> name{};
    std::vector<Record> memories = std::vector<Record>(kMemoryCount, defaultRecord());
    std::uint8_t currentMemory = 0;
    std::uint8_t lockState = 255;
    std::array<std::uint8_t, 8> password{'9', '0', '4', '1', '7', '2', '6', '3'};
    bool standby = false, selected = false, find = false;
    bool startInBootLoader = false; // as just switched on: the boot loader waits first
    // Replies on the command port shorter than this are padded with zeros to it (many
    // firmwares answer from one fixed buffer); 0 sends each reply at its own length.
    unsigned replySize = 0;
    std::array<bool, 4> muted{};
    TestGenerator generator;
    std::array<bool, 4> sensors{true, true, true, true}; // sensors 1..4
    PowerLimiter powerPeak, powerRms;

    bool meteringOn = false;
    std::uint8_t meterIndex = 255;
    std::vector<Endpoint> subscribers;

    bool flashAccess = false;
    std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(kFlashSize);
    std::vector<std::uint8_t> mcuImage;

    // Counters shown in the state dump.
    unsigned memoryReads = 0, memoryWrites = 0, memoryWritesRefused = 0, parameterChanges = 0;
    unsigned flashErases = 0, flashPages = 0, mcuUploads = 0, resets = 0;

    Record& current() { return memories[currentMemory]; }
    const Record& current() const { return memories[currentMemory]; }
    int channelCount() const { return modelCode == 7 ? 4 : 2; }
};

// Device-side faults, counted down as they strike.
struct DeviceFaults {
    unsigned badCrcReads = 0;
    unsigned errorWrites = 0;
    unsigned errorSaves = 0;         // saves refused with EE 04 and not done
    unsigned errorActivations = 0;   // activations refused with EE 04 and not done
    unsigned loseWriteAcks = 0;      // writes stored but not acknowledged
    unsigned loseActivationAcks = 0; // activations carried out but not acknowledged
    unsigned badCrcMemory = 0;       // 1..64: the first read of this memory carries a wrong CRC
    // Numbers (from 1) of the flash acknowledgements (access, erase and page frames counted
    // together) that are not sent; the frame itself is carried out.
    std::set<unsigned> lostFlashAcks;
};

class Amplifier {
public:
    static constexpr std::size_t kMaxSubscribers = 8;

    explicit Amplifier(AmpState state) : s_(std::move(state)) {}

    AmpState& state() { return s_; }
    const AmpState& state() const { return s_; }
    DeviceFaults& faults() { return faults_; }

    // A datagram on the command port; returns the reply to send back to its sender, if any.
    std::optional<std::vector<std::uint8_t>> onCommand(Bytes datagram);
    // A datagram on the metering port: a subscription registers its sender.
    void onMeterDatagram(Bytes datagram, Endpoint from);
    // What a restart forgets: streaming, selection, generator, flash access, a pending write.
    // Counted as a reset.
    void restart();

private:
    using Reply = std::optional<std::vector<std::uint8_t>>;
    Reply onFrame(Bytes f);
    Reply onKind4(Bytes f);
    Reply onSetting(Bytes f);
    Reply finishWrite(Bytes data);
    Reply readMemory(int index);
    Reply activationAck();
    Reply flash(int kind, Bytes f);
    Reply flashFrame(int kind, Bytes f);
    std::vector<std::uint8_t> identity() const;
    std::vector<std::uint8_t> status() const;
    std::vector<std::uint8_t> memoryNames(int first) const;
    void setPowerLimiter(Bytes f);

    AmpState s_;
    DeviceFaults faults_;
    std::optional<int> pendingWrite_; // memory index announced by a kind-8 frame
    unsigned flashAcks_ = 0;          // flash acknowledgements due so far
};

} // namespace ampsim
