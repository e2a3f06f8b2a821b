// The remote's request reader and action checks over any bytes: no crash, no read outside the
// input, and an action taken only when it names amplifiers of the rig.
#include "AmpRegistry.h"
#include "RemoteApi.h"
#include "RemoteJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static amp::AmpRegistry* registry = [] {
        auto* r = new amp::AmpRegistry;
        r->setCount(8);
        return r;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)amp::remote::parseJsonObject(text);
    std::string error;
    const auto plan = amp::remote::parseAction(text, *registry, error);
    if (plan) {
        for (const int slot : plan->amps)
            if (slot < 0 || slot >= registry->count()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
