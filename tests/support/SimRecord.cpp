#include "SimRecord.h"

#include <fstream>
#include <sstream>

namespace amp::test {

bool parseRecordLine(const std::string& line, Recorded& out) {
    std::istringstream words(line);
    std::size_t size = 0;
    std::string hex;
    if (!(words >> out.seconds >> out.amp >> out.address >> out.localPort >> out.sender >> size))
        return false;
    words >> hex;
    if (hex.size() != 2 * size) return false;
    out.bytes.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        out.bytes[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return true;
}

std::vector<Recorded> readRecord(const std::filesystem::path& file) {
    std::vector<Recorded> out;
    std::ifstream in(file);
    std::string line;
    // A line still being written has no newline yet: getline on the last one fails the size
    // check and is dropped.
    while (std::getline(in, line)) {
        Recorded r;
        if (parseRecordLine(line, r)) out.push_back(std::move(r));
    }
    return out;
}

} // namespace amp::test
