// Feeds arbitrary text to the event log's readers: a line read as an event writes back to a
// line that reads as the same event, a file of lines reads without a crash, and a --since
// time that reads gives an instant.
#include "EventFilter.h"

#include <cstdlib>
#include <sstream>
#include <string>

using namespace amp::eventlog;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto e = fromJsonLine(text)) {
        const std::string line = toJsonLine(*e);
        check(line.find('\n') == std::string::npos);
        check(fromJsonLine(line) == e);
        check(e->slot >= -1 && e->slot < 32);
        (void)toCsvRow(*e);
        (void)toTextLine(*e);
    }
    std::istringstream in(text);
    const ReadResult r = readEvents(in);
    EventFilter filter;
    filter.text = text.substr(0, 8);
    for (const Event& e : r.events)
        (void)filter.matches(e);
    (void)parseSince(text, 0);
    return 0;
}
