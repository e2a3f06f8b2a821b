#include "Metering.h"

#include "AmpRegistry.h"
#include "StatusRecord.h"

namespace amp {

std::optional<int> receiveStatus(AmpRegistry& registry, std::span<const std::uint8_t> datagram) {
    const auto record = StatusRecord::fromDatagram(datagram);
    if (!record) return std::nullopt;
    const int index = record->ampIndex();
    if (index == StatusRecord::kIgnoredIndex || index >= AmpRegistry::kSlots) return std::nullopt;
    registry.slot(index).status = *record;
    return index;
}

} // namespace amp
