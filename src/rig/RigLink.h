#pragma once
// A rig's amplifiers over ampdesk's link: every memory of every amplifier read at once, and
// memory writes and activations for a restore as operations with one outcome.

#include "DeviceLink.h"
#include "MemoryBank.h"
#include "MemoryOps.h"
#include "RigFiles.h"

#include <memory>
#include <vector>

namespace amp::rig {

// Reads identity, status, name and all 64 memories of every slot in `amplifiers`, all at once (one
// request at a time per amplifier); the memories land in the registry's banks. One RigAmp per
// slot, in order.
std::vector<RigAmp> readRig(DeviceLink& link, AmpRegistry& registry,
                            const std::vector<int>& amplifiers);

// One amplifier's memory exchanges through the link, for ops::sendMemories: what the program
// holds of each memory before the operation is kept, so a memory the amplifier did not take is
// put back.
class LinkMemoryPort : public ops::MemoryPort {
public:
    LinkMemoryPort(DeviceLink& link, AmpRegistry& registry, int slot);
    ops::Reply write(int memory) override;
    ops::Reply read(int memory) override;
    ops::Reply activate(int memory) override;
    void restore(int memory) override;

private:
    ops::Reply exchange(ExchangeState state, int memory);
    DeviceLink& link_;
    AmpRegistry& registry_;
    int slot_;
    std::unique_ptr<MemoryBank> before_;
};

} // namespace amp::rig
