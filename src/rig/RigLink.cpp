/*
 * Connects rig operations to the device link. readRig reads every listed slot, memories included,
 * with AtOnce pacing, and turns the outcomes into RigAmp records through rigAmps. LinkMemoryPort
 * turns each write, read or activation into one quiet memory exchange on its slot. It keeps a copy
 * of that slot's bank, taken when the port is constructed, from which restore puts a memory's
 * record back.
 */
#include "RigLink.h"

#include "AmpRegistry.h"
#include "RigBackup.h"

namespace amp::rig {

std::vector<RigAmp> readRig(DeviceLink& link, AmpRegistry& registry,
                            const std::vector<int>& amplifiers) {
    FastScan::Plan plan;
    plan.memories = true;
    plan.pacing = ScanPacing::AtOnce;
    const std::vector<ScanOutcome> outcomes = link.ReadAmplifiers(amplifiers, plan);
    return rigAmps(registry, amplifiers, outcomes);
}

LinkMemoryPort::LinkMemoryPort(DeviceLink& link, AmpRegistry& registry, int slot)
    : link_(link), registry_(registry), slot_(slot),
      before_(std::make_unique<MemoryBank>(registry.bank(slot))) {}

ops::Reply LinkMemoryPort::exchange(ExchangeState state, int memory) {
    const action::Ended end = link_.QuietMemoryExchange(state, slot_, memory);
    if (end.success) return ops::Reply::Acknowledged;
    // Any failure not marked as refused is reported as no answer.
    return end.refused ? ops::Reply::Refused : ops::Reply::NoAnswer;
}

ops::Reply LinkMemoryPort::write(int memory) {
    return exchange(ExchangeState::WriteAck, memory);
}

ops::Reply LinkMemoryPort::read(int memory) {
    return exchange(ExchangeState::MemoryData, memory);
}

ops::Reply LinkMemoryPort::activate(int memory) {
    return exchange(ExchangeState::ActivateAck, memory);
}

void LinkMemoryPort::restore(int memory) {
    registry_.record(slot_, memory) = before_->record(memory);
}

} // namespace amp::rig
