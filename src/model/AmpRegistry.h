#pragma once
// Everything the control application knows about its amplifiers: 32 slots, the bank of 64
// memories of each (one contiguous block, allocated once), which slots are in use, which one is
// selected, and the demo and scene states. Slot i's memory m is at i x 65536 + m x 1024 of the
// bank storage.

#include "AmpSlot.h"
#include "MemoryBank.h"
#include "MemoryImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace amp {

class AmpRegistry {
public:
    static constexpr int kSlots = 32;
    static constexpr std::size_t kBankStorageSize = MemoryBank::kSize * kSlots; // 2 097 152

    // Allocates the bank storage and resets everything to its defaults. The decimal separator
    // is that of the user's locale; it goes into the expected firmware text ("2" sep "2").
    explicit AmpRegistry(char decimalSeparator = '.');

    // Fills the bank with the default record, then gives every slot its defaults; count 0,
    // selected slot 0, demo flag set, no scene.
    void resetToDefaults();

    static constexpr std::size_t recordOffset(int slot, int memory) {
        return MemoryBank::kSize * static_cast<std::size_t>(slot) +
               MemoryImage::kSize * static_cast<std::size_t>(memory);
    }

    AmpSlot& slot(int index);
    const AmpSlot& slot(int index) const;
    MemoryBank& bank(int slot);
    const MemoryBank& bank(int slot) const;
    std::span<MemoryBank, kSlots> banks() { return *banks_; }
    std::span<std::uint8_t, kBankStorageSize> bankBytes();
    MemoryImage& record(int slot, int memory) { return bank(slot).record(memory); }
    const MemoryImage& record(int slot, int memory) const { return bank(slot).record(memory); }
    // The record at the slot's current memory.
    MemoryImage& currentRecord(int slot);
    const MemoryImage& currentRecord(int slot) const;
    // The current record of the selected slot: what the editors work on.
    MemoryImage& selectedRecord() { return currentRecord(selected_); }
    const MemoryImage& selectedRecord() const { return currentRecord(selected_); }

    int count() const { return count_; }
    void setCount(int count); // held within 0..32
    std::uint8_t selected() const { return selected_; }
    void setSelected(int index);
    AmpSlot& selectedSlot() { return slot(selected_); }
    const AmpSlot& selectedSlot() const { return slot(selected_); }
    bool demo() const { return demo_; }
    void setDemo(bool on) { demo_ = on; }
    bool sceneLoaded() const { return sceneLoaded_; }
    void setSceneLoaded(bool on) { sceneLoaded_ = on; }
    std::uint8_t sceneCount() const { return sceneCount_; }
    void setSceneCount(std::uint8_t n) { sceneCount_ = n; }

    char decimalSeparator() const { return decimalSeparator_; }
    const std::string& expectedFirmware() const { return expectedFirmware_; }

private:
    std::unique_ptr<std::array<MemoryBank, kSlots>> banks_;
    std::array<AmpSlot, kSlots> slots_;
    int count_ = 0;
    std::uint8_t selected_ = 0;
    bool demo_ = true;
    bool sceneLoaded_ = false;
    std::uint8_t sceneCount_ = 0;
    char decimalSeparator_;
    std::string expectedFirmware_;
};

// The firmware version this program expects, written with the locale's decimal separator.
std::string expectedFirmwareText(char decimalSeparator);

} // namespace amp
