#pragma once
// Every message the programs exchange with an amplifier, and the ports they use. Command
// frames start with a frame kind; kind Command carries a command code in byte 2, the memory
// kinds a memory index. ParameterChange sub-codes (byte 3) live with the channel blocks.

#include <cstdint>

namespace amp {

enum class FrameKind : std::uint8_t {
    Command = 4,
    WriteMemory = 8,      // byte 2 memory index; MemoryData follows
    ReadMemory = 16,      // byte 2 memory index; answered by MemoryData
    SetFlashAccess = 17,  // updater: DSP flash access on (262 bytes) or off (64 bytes)
    WriteFlashPage = 18,  // updater: 24-bit address, 256 data bytes, 262 bytes in all
    EraseFlashSector = 19 // updater: 24-bit sector address
};

enum class CommandCode : std::uint8_t {
    SetStandby = 2,
    SetSelected = 3,
    ActivateMemory = 5,
    RequestStatus = 6,
    ParameterChange = 7,
    RequestIdentity = 12,
    SetMeterIndex = 13,
    SetDeviceName = 27,
    RequestDeviceName = 28,
    SetPresetName = 29,
    SaveMemory = 32,
    SetMetering = 34,
    WriteFactoryRecord = 35,
    SetTestGenerator = 36,
    SetChannelEnable = 37,
    SetMemoryName = 38,
    RequestMemoryNames = 39,
    SetFind = 40,
    SetLock = 41,
    RequestSensors = 42,
    SetOutputLabel = 43
};

// UDP ports. Host side: where the programs bind; amplifier side: where they send.
namespace port {
inline constexpr std::uint16_t kDiscovery = 1110;     // announcements arrive here
inline constexpr std::uint16_t kCommandHost = 30305;  // commands leave from, replies come back
inline constexpr std::uint16_t kMeteringHost = 30306; // status records arrive here
inline constexpr std::uint16_t kCommand = 2861;       // amplifier: commands and memory data
inline constexpr std::uint16_t kMetering = 2862;      // amplifier: metering subscription
inline constexpr std::uint16_t kBootLoader = 69;      // amplifier: reset request and TFTP
} // namespace port

} // namespace amp
