/*
 * Builds a slot's default values, and derives its model from an identity code and its serial
 * number from its MAC text.
 */
#include "AmpSlot.h"

#include "AmpModel.h"
#include "StatusRecord.h"

#include <cstdio>

namespace amp {

namespace {

constexpr std::size_t kSerialStart = 9;
constexpr std::size_t kSerialLength = 8;

// Indexes 4..7 default to model 1, 8..11 to model 2, and every other index to model 0.
std::uint8_t defaultModelIndex(int index) {
    if (index >= 4 && index < 8) return 1;
    if (index >= 8 && index < 12) return 2;
    return 0;
}

} // namespace

AmpSlot AmpSlot::defaults(int index, std::string_view firmwareText) {
    const int n = index + 1;
    char mac[32];
    // The last octet has two decimal digits: index 4 gives "A0.B2.47.00.F1.05".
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
    // A text of 9 or fewer characters gives an empty serial. substr shortens the result when fewer
    // than 8 characters remain.
    if (mac.size() <= kSerialStart) return {};
    return std::string(mac.substr(kSerialStart, kSerialLength));
}

} // namespace amp
