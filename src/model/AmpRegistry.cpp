/*
 * Holds the 32 slots and their memory banks. The bank storage is allocated once on the heap and
 * filled with defaults at construction. Slot and bank indexes are checked only by assertion.
 * Record access goes through the bank, and the current record falls back to memory 0 when a slot's
 * current memory is out of range.
 */
#include "AmpRegistry.h"

#include "DefaultRecord.h"

#include <algorithm>
#include <cassert>

namespace amp {

namespace {

// [[maybe_unused]] is needed because, with asserts compiled out, nothing calls this function.
[[maybe_unused]] bool isSlot(int index) {
    return index >= 0 && index < AmpRegistry::kSlots;
}

} // namespace

std::string expectedFirmwareText(char decimalSeparator) {
    // A ',' separator gives "2,2".
    return std::string("2") + decimalSeparator + "2";
}

AmpRegistry::AmpRegistry(char decimalSeparator)
    : banks_(std::make_unique<std::array<MemoryBank, kSlots>>()),
      decimalSeparator_(decimalSeparator),
      expectedFirmware_(expectedFirmwareText(decimalSeparator)) {
    resetToDefaults();
}

void AmpRegistry::resetToDefaults() {
    // The banks are filled first, and every byte of every memory is overwritten. Then each slot
    // takes its defaults with the expected firmware text.
    fillWithDefaults(*banks_);
    for (int i = 0; i < kSlots; ++i)
        slots_[static_cast<std::size_t>(i)] = AmpSlot::defaults(i, expectedFirmware_);
    count_ = 0;
    selected_ = 0;
    demo_ = true;
    sceneLoaded_ = false;
    sceneCount_ = 0;
}

AmpSlot& AmpRegistry::slot(int index) {
    assert(isSlot(index));
    return slots_[static_cast<std::size_t>(index)];
}
const AmpSlot& AmpRegistry::slot(int index) const {
    assert(isSlot(index));
    return slots_[static_cast<std::size_t>(index)];
}

MemoryBank& AmpRegistry::bank(int slot) {
    assert(isSlot(slot));
    return (*banks_)[static_cast<std::size_t>(slot)];
}
const MemoryBank& AmpRegistry::bank(int slot) const {
    assert(isSlot(slot));
    return (*banks_)[static_cast<std::size_t>(slot)];
}

// This is a raw byte view of the whole banks array, and offsets within it follow recordOffset.
std::span<std::uint8_t, AmpRegistry::kBankStorageSize> AmpRegistry::bankBytes() {
    return std::span<std::uint8_t, kBankStorageSize>(
        reinterpret_cast<std::uint8_t*>(banks_->data()), kBankStorageSize);
}

// A current memory beyond the bank would come only from a bad reply; memory 0 is read instead
// of bytes past the bank.
MemoryImage& AmpRegistry::currentRecord(int slot) {
    const std::uint8_t m = this->slot(slot).currentMemory;
    // For example, a currentMemory of 64 reads memory 0.
    return record(slot, m < MemoryBank::kRecords ? m : 0);
}
const MemoryImage& AmpRegistry::currentRecord(int slot) const {
    const std::uint8_t m = this->slot(slot).currentMemory;
    return record(slot, m < MemoryBank::kRecords ? m : 0);
}

void AmpRegistry::setCount(int count) {
    // For example, 40 becomes 32 and -1 becomes 0.
    count_ = std::clamp(count, 0, kSlots);
}

void AmpRegistry::setSelected(int index) {
    assert(isSlot(index));
    // The index is asserted to be 0..31 and then stored in one byte.
    selected_ = static_cast<std::uint8_t>(index);
}

} // namespace amp
