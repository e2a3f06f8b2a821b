// Feeds one datagram to every decoder a received datagram can reach, and checks the
// properties the callers rely on.
#include "MemoryData.h"
#include "Replies.h"
#include "StatusRecord.h"
#include "Text8.h"

#include <cstdlib>
#include <string_view>

using namespace amp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto datagram = clipDatagram(std::span(data, size));

    StatusReply::decode(datagram);
    IdentityReply::decode(datagram);
    Acknowledge::decode(datagram);
    if (DeviceNameReply::decode(datagram).name.size() > DeviceNameReply::kNameSize) std::abort();
    const auto names = MemoryNamesReply::decode(datagram);
    if (names.first.size() > 31 || names.second.size() > 31) std::abort();

    if (const auto image = MemoryData::read(datagram))
        if (MemoryData::fromImage(*image).bytes.size() != datagram.size()) std::abort();

    if (const auto record = StatusRecord::fromDatagram(datagram))
        for (int ch = 0; ch < 4; ++ch) {
            truncateReading(record->signalLevel(ch));
            truncateReading(record->limiterReduction(ch));
        }

    // 8-bit text survives a trip through UTF-8; any input converts without fault.
    const std::string_view text(reinterpret_cast<const char*>(datagram.data()), datagram.size());
    if (toText8(fromText8(text)) != text) std::abort();
    if (toText8(text).size() > text.size()) std::abort();
    return 0;
}
