#pragma once
// One place of the registry: what is known of one amplifier (identity, address, last reported
// states). Its memories live in the registry's bank, addressed by the slot's index. Texts are
// 8-bit.

#include "Replies.h"
#include "SceneKey.h"
#include "StatusRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace amp {

struct AmpSlot {
    std::string deviceName;
    std::string ipAddress;
    std::string macAddress; // six hexadecimal octets separated by '.', 17 characters
    std::uint8_t modelIndex = 0;
    std::string firmwareText;
    std::string manufactureDate = "--/--/----";
    std::string auxPsuRevision = "--";
    std::string mainPsuRevision = "--";
    std::string amplifierRevision = "--";
    std::string dspRevision = "--";
    std::uint8_t currentMemory = 0;
    // The amplifier reported its status (current memory, lock) in this run. Until then the
    // current memory is a default, and no memory save, write or activation goes to it.
    bool statusRead = false;
    bool present = true;
    std::array<bool, 4> mutes{};
    // The test generator was last switched on in this amplifier (it keeps running when
    // another amplifier is selected).
    bool generatorOn = false;
    std::uint8_t lockState = kLockUnlocked; // as the status reply reports it
    std::array<std::uint8_t, 8> password{'9', '0', '4', '1', '7', '2', '6', '3'};
    SceneKey sceneKey = kUnsavedSceneKey;
    std::int32_t boxX = -1;
    std::int32_t boxY = -1;
    StatusRecord status = StatusRecord::defaults(); // the last one received

    friend bool operator==(const AmpSlot&, const AmpSlot&) = default;

    // The defaults of slot index (0..31): "Amplifier N", 192.168.0.N, A0.B2.47.00.F1.NN with
    // N = index + 1; the model by index range; the given firmware text.
    static AmpSlot defaults(int index, std::string_view firmwareText);

    // Applies the model code of an identity reply; an unknown code leaves the model unchanged.
    void setModelFromIdentityCode(std::uint8_t code);
    bool locked() const { return lockState == kLockLocked; }
    bool allMuted() const { return mutes == std::array<bool, 4>{true, true, true, true}; }
    std::string serialNumber() const;
};

// The serial number shown for a MAC text: its 8 characters from index 9 (the last three octets
// with their separators); fewer when the text is short.
std::string serialFromMac(std::string_view mac);

} // namespace amp
