/*
 * Turns amplifier replies into the texts the windows show and writes the exchange's store actions
 * into the registry. identityTexts formats an identity reply. applyStore dispatches an action
 * through StoreVisitor, whose overload for each store kind writes into one slot or memory record
 * and returns true. A catch-all template returns false for every other action.
 */
#include "ExchangeAction.h"

#include "AmpRegistry.h"
#include "NumberText.h"

#include <algorithm>

namespace amp {

IdentityTexts identityTexts(const IdentityReply& reply, char decimalSeparator) {
    IdentityTexts texts;
    // For example, firmwareTimes10 of 22 with ',' gives 2.2, formatted as "2,2". A value of zero
    // falls back to 1 and 4 joined by the separator.
    texts.firmware = reply.firmwareTimes10 > 0
                         ? formatNumber(reply.firmwareTimes10 / 10.0, "0.0", decimalSeparator)
                         : std::string("1") + decimalSeparator + "4";
    if (!reply.hasDate()) {
        texts.manufactureDate = "--/--/----";
        texts.revisions = {"--", "--", "--", "--"};
        return texts;
    }
    // The year is written out in full from the byte that counts from 2000, so year byte 5
    // reads 2005 (not "205").
    texts.manufactureDate = std::to_string(reply.day) + "/" + std::to_string(reply.month) + "/" +
                            std::to_string(2000 + reply.yearSince2000);
    texts.revisions = {std::to_string(reply.auxPsuRevision), std::to_string(reply.mainPsuRevision),
                       std::to_string(reply.amplifierRevision), std::to_string(reply.dspRevision)};
    return texts;
}

namespace {

struct StoreVisitor {
    AmpRegistry& registry;

    bool operator()(const action::StoreRecord& a) const {
        registry.record(a.slot, a.memory) = a.image;
        return true;
    }
    bool operator()(const action::StoreIdentity& a) const {
        AmpSlot& slot = registry.slot(a.slot);
        slot.setModelFromIdentityCode(a.modelCode);
        slot.firmwareText = a.texts.firmware;
        slot.manufactureDate = a.texts.manufactureDate;
        slot.auxPsuRevision = a.texts.revisions[0];
        slot.mainPsuRevision = a.texts.revisions[1];
        slot.amplifierRevision = a.texts.revisions[2];
        slot.dspRevision = a.texts.revisions[3];
        return true;
    }
    bool operator()(const action::StoreStatus& a) const {
        AmpSlot& slot = registry.slot(a.slot);
        // A current memory outside 0..63 would address past the slot's bank; it is not taken.
        // Such a slot does not count as read: nothing may be saved to a memory it guessed.
        if (a.reply.currentMemory < MemoryBank::kRecords) {
            slot.currentMemory = a.reply.currentMemory;
            slot.statusRead = true;
        }
        // The lock state and password are taken even when the current memory is refused.
        slot.lockState = a.reply.lockState;
        slot.password = a.reply.password;
        return true;
    }
    bool operator()(const action::StoreDeviceName& a) const {
        registry.slot(a.slot).deviceName = a.name8;
        return true;
    }
    bool operator()(const action::StoreMemoryNames& a) const {
        auto put = [&](int memory, const std::array<std::uint8_t, 32>& field) {
            // Each of the two fields is checked on its own. Memory 62 writes memories 62 and 63,
            // while memory 63 writes 63 and skips 64.
            if (memory >= MemoryBank::kRecords) return;
            auto bytes = registry.record(a.slot, memory).span();
            // Overwrites the 32 bytes starting at offset kName in the stored record. The rest of
            // the record is kept.
            std::copy(field.begin(), field.end(), bytes.begin() + MemoryImage::kName);
        };
        put(a.memory, a.first);
        put(a.memory + 1, a.second);
        return true;
    }
    template <typename Other> bool operator()(const Other&) const { return false; }
};

} // namespace

bool applyStore(AmpRegistry& registry, const Action& action) {
    return std::visit(StoreVisitor{registry}, action);
}

} // namespace amp
