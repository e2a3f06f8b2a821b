#include "StateDump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ampsim {
namespace {

// 8-bit text up to the first zero byte, as a JSON string; bytes above 127 are taken as
// Latin-1 code points.
std::string jsonText(const std::uint8_t* bytes, std::size_t size) {
    std::string out = "\"";
    for (std::size_t i = 0; i < size && bytes[i] != 0; ++i) {
        const std::uint8_t c = bytes[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7E) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string jsonBools(const std::array<bool, 4>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::string(v[i] ? "true" : "false");
    return out + "]";
}

std::string jsonLimiter(const PowerLimiter& p) {
    return "{\"threshold\": " + std::to_string(p.threshold) + ", \"attack\": " +
           std::to_string(p.attack) + ", \"release\": " + std::to_string(p.release) + "}";
}

std::string jsonFactory(const FactoryRecord& f) {
    if (!f.recorded) return "null";
    std::string revs;
    for (std::size_t i = 0; i < 4; ++i) revs += (i ? ", " : "") + std::to_string(f.revisions[i]);
    return "{\"day\": " + std::to_string(f.day) + ", \"month\": " + std::to_string(f.month) +
           ", \"year\": " + std::to_string(2000 + f.year) + ", \"revisions\": [" + revs + "]}";
}

bool writeFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(data, 1, size, f) == size;
    if (f) ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) error = "cannot write '" + path + "': " + std::strerror(errno);
    return ok;
}

} // namespace

std::string settingsJson(const DumpedAmp& d) {
    const AmpState& s = *d.state;
    std::string subs;
    for (std::size_t i = 0; i < s.subscribers.size(); ++i)
        subs += (i ? ", \"" : "\"") + toString(s.subscribers[i]) + "\"";
    auto n = [](auto v) { return std::to_string(v); };
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    const auto& g = s.generator;
    return "{\n"
           "  \"number\": " + n(d.number) + ",\n"
           "  \"address\": \"" + addressText(s.address) + "\",\n"
           "  \"phase\": \"" + d.phase + "\",\n"
           "  \"mac\": " + jsonText(reinterpret_cast<const std::uint8_t*>(s.mac.data()), s.mac.size()) + ",\n"
           "  \"model\": " + n(s.modelCode) + ",\n"
           "  \"firmware\": " + n(s.firmware) + ",\n"
           "  \"factory\": " + jsonFactory(s.factory) + ",\n"
           "  \"name\": " + jsonText(s.name.data(), s.name.size()) + ",\n"
           "  \"currentMemory\": " + n(s.currentMemory) + ",\n"
           "  \"lock\": " + n(s.lockState) + ",\n"
           "  \"password\": " + jsonText(s.password.data(), s.password.size()) + ",\n"
           "  \"standby\": " + b(s.standby) + ",\n"
           "  \"selected\": " + b(s.selected) + ",\n"
           "  \"find\": " + b(s.find) + ",\n"
           "  \"muted\": " + jsonBools(s.muted) + ",\n"
           "  \"testGenerator\": {\"on\": " + b(g.on) + ", \"signal\": " + n(g.signal) +
           ", \"frequency\": " + n(g.frequency) + ", \"level\": " + n(g.level) + "},\n"
           "  \"sensors\": " + jsonBools(s.sensors) + ",\n"
           "  \"powerPeakLimiter\": " + jsonLimiter(s.powerPeak) + ",\n"
           "  \"powerRmsLimiter\": " + jsonLimiter(s.powerRms) + ",\n"
           "  \"metering\": {\"on\": " + b(s.meteringOn) + ", \"index\": " + n(s.meterIndex) +
           ", \"subscribers\": [" + subs + "]},\n"
           "  \"flashAccess\": " + b(s.flashAccess) + ",\n"
           "  \"mcuImageBytes\": " + n(s.mcuImage.size()) + ",\n"
           "  \"counters\": {\"memoryReads\": " + n(s.memoryReads) + ", \"memoryWrites\": " +
           n(s.memoryWrites) + ", \"memoryWritesRefused\": " + n(s.memoryWritesRefused) +
           ", \"parameterChanges\": " + n(s.parameterChanges) + ", \"flashErases\": " +
           n(s.flashErases) + ", \"flashPages\": " + n(s.flashPages) + ", \"mcuUploads\": " +
           n(s.mcuUploads) + ", \"resets\": " + n(s.resets) + "}\n"
           "}\n";
}

bool dumpState(const std::string& dir, const DumpedAmp& d, std::string& error) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "/amp%02d", d.number);
    const std::string base = dir + stem;
    const AmpState& s = *d.state;
    std::vector<std::uint8_t> library;
    library.reserve(kMemoryCount * kRecordSize);
    for (const auto& m : s.memories) library.insert(library.end(), m.begin(), m.end());
    const std::string json = settingsJson(d);
    return writeFile(base + ".lbr", library.data(), library.size(), error) &&
           writeFile(base + ".flash.bin", s.flash.data(), s.flash.size(), error) &&
           writeFile(base + ".mcu.bin", s.mcuImage.data(), s.mcuImage.size(), error) &&
           writeFile(base + ".json", json.data(), json.size(), error);
}

} // namespace ampsim
