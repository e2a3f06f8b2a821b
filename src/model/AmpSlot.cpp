#include "AmpSlot.h"

#include "AmpModel.h"
#include "Bytes.h"

#include <bit>
#include <cstdio>

namespace amp {

namespace {

constexpr float kNoSignalDb = -120.0f;
constexpr std::size_t kStandby = 48;
constexpr std::size_t kAmplifierIndex = 49;
constexpr std::uint8_t kIgnoreIndex = 255;

constexpr std::size_t kSerialStart = 9;
constexpr std::size_t kSerialLength = 8;

std::uint8_t defaultModelIndex(int index) {
    if (index >= 4 && index < 8) return 1;
    if (index >= 8 && index < 12) return 2;
    return 0;
}

} // namespace

StatusBytes defaultStatusBytes() {
    StatusBytes s{};
    for (std::size_t k = 0; k < 4; ++k)
        putU32(s, 4 * k, std::bit_cast<std::uint32_t>(kNoSignalDb));
    s[kStandby] = 1;
    s[kAmplifierIndex] = kIgnoreIndex;
    return s;
}

AmpSlot AmpSlot::defaults(int index, std::string_view firmwareText) {
    const int n = index + 1;
    char mac[32];
    std::snprintf(mac, sizeof mac, "A0.B2.47.00.F1.%02d", n);
    AmpSlot slot;
    slot.deviceName = "Amplifier " + std::to_string(n);
    slot.ipAddress = "192.168.0." + std::to_string(n);
    slot.macAddress = mac;
    slot.modelIndex = defaultModelIndex(index);
    slot.firmwareText = firmwareText;
    return slot;
}

void AmpSlot::setModelFromIdentityCode(std::uint8_t code) {
    if (const auto model = modelIndexForCode(code)) modelIndex = *model;
}

std::string AmpSlot::serialNumber() const {
    return serialFromMac(macAddress);
}

std::string serialFromMac(std::string_view mac) {
    if (mac.size() <= kSerialStart) return {};
    return std::string(mac.substr(kSerialStart, kSerialLength));
}

} // namespace amp
