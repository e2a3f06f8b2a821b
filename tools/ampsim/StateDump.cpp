/*
 * Turns an amplifier's AmpState into files. settingsJson builds an indented JSON object by nesting
 * JsonObject and jsonList values that are already rendered as text. dumpState writes four files
 * named after the amplifier's number: the concatenated memories, the flash, the MCU image and that
 * JSON. Each file goes through writeFile, and dumpState stops at the first one that fails, leaving
 * its error message.
 */
#include "StateDump.h"

#include <cerrno>
#include <concepts>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace ampsim {
namespace {

// 8-bit text up to the first zero byte, as a JSON string; bytes above 127 are taken as
// Latin-1 code points.
std::string jsonText(const std::uint8_t* bytes, std::size_t size) {
    // The loop stops at the size or at the first zero byte, whichever comes first, so a fixed-size
    // field with no terminator is read to its end.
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

// Members in order; values are JSON text already.
class JsonObject {
public:
    // The value is inserted verbatim, so it must already be valid JSON, with a string carrying its
    // own quotes.
    JsonObject& add(const char* key, std::string value) {
        members_.emplace_back(key, std::move(value));
        return *this;
    }
    // bool counts as an integral type and so lands here; it is written as true or false instead of
    // to_string's 1 or 0.
    template <std::integral T> JsonObject& add(const char* key, T value) {
        if constexpr (std::is_same_v<T, bool>)
            return add(key, std::string(value ? "true" : "false"));
        else
            return add(key, std::to_string(value));
    }
    // One member per line when `indent` is given, else all on one line.
    std::string text(const char* indent = nullptr) const {
        std::string out = "{";
        for (std::size_t i = 0; i < members_.size(); ++i) {
            out += i ? "," : "";
            // With indent "  " and members a=1, b=2 the text is {, newline, two spaces, "a": 1,
            // comma, newline, two spaces, "b": 2, newline, }, newline. Without an indent it is
            // {"a": 1, "b": 2}.
            out += indent ? std::string("\n") + indent : std::string(i ? " " : "");
            out += "\"" + members_[i].first + "\": " + members_[i].second;
        }
        return out + (indent ? "\n}\n" : "}");
    }

private:
    std::vector<std::pair<std::string, std::string>> members_;
};

// Items are joined with a comma and a space; zero items give [].
std::string jsonList(std::size_t size, const std::function<std::string(std::size_t)>& item) {
    std::string out = "[";
    for (std::size_t i = 0; i < size; ++i)
        out += (i ? ", " : "") + item(i);
    return out + "]";
}

std::string jsonBools(const std::array<bool, 4>& v) {
    return jsonList(v.size(), [&](std::size_t i) { return std::string(v[i] ? "true" : "false"); });
}

std::string jsonLimiter(const PowerLimiter& p) {
    return JsonObject()
        .add("threshold", p.threshold)
        .add("attack", p.attack)
        .add("release", p.release)
        .text();
}

std::string jsonFactory(const FactoryRecord& f) {
    // An unrecorded factory record is written as JSON null rather than as an object.
    if (!f.recorded) return "null";
    // The stored year is an offset from 2000, so a stored 23 is written as 2023.
    return JsonObject()
        .add("day", f.day)
        .add("month", f.month)
        .add("year", 2000 + f.year)
        .add("revisions",
             jsonList(4, [&](std::size_t i) { return std::to_string(f.revisions[i]); }))
        .text();
}

bool writeFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    // A size of 0 skips fwrite, whose return of 0 would otherwise read as a failure, so an empty
    // image still yields an empty file.
    bool ok = f && (size == 0 || std::fwrite(data, 1, size, f) == size);
    // fclose is checked too, since buffered data can fail to reach the file only when it is
    // flushed at close.
    if (f) ok = std::fclose(f) == 0 && ok;
    // The rename happens only after a complete write and close, so the target path keeps its old
    // contents after any earlier failure.
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) error = "cannot write '" + path + "': " + std::strerror(errno);
    return ok;
}

} // namespace

std::string settingsJson(const DumpedAmp& d) {
    const AmpState& s = *d.state;
    const auto& g = s.generator;
    // quoted adds quotes without escaping, unlike text, which escapes through jsonText.
    auto quoted = [](const std::string& t) { return "\"" + t + "\""; };
    // text takes any container with data() and size() and reads its bytes as unsigned, so jsonText
    // can treat bytes above 127 as Latin-1.
    auto text = [](const auto& field) {
        return jsonText(reinterpret_cast<const std::uint8_t*>(field.data()), field.size());
    };
    const std::string subscribers = jsonList(
        s.subscribers.size(), [&](std::size_t i) { return quoted(toString(s.subscribers[i])); });
    // Members appear in the file in this order. Only the top level is indented, with two spaces;
    // nested objects and lists stay on one line.
    return JsonObject()
        .add("number", d.number)
        .add("address", quoted(addressText(s.address)))
        .add("phase", quoted(d.phase))
        .add("mac", text(s.mac))
        .add("model", s.modelCode)
        .add("firmware", s.firmware)
        .add("factory", jsonFactory(s.factory))
        .add("name", text(s.name))
        .add("currentMemory", s.currentMemory)
        .add("lock", s.lockState)
        .add("password", text(s.password))
        .add("standby", s.standby)
        .add("selected", s.selected)
        .add("find", s.find)
        .add("muted", jsonBools(s.muted))
        .add("testGenerator", JsonObject()
                                  .add("on", g.on)
                                  .add("signal", g.signal)
                                  .add("frequency", g.frequency)
                                  .add("level", g.level)
                                  .text())
        .add("sensors", jsonBools(s.sensors))
        .add("powerPeakLimiter", jsonLimiter(s.powerPeak))
        .add("powerRmsLimiter", jsonLimiter(s.powerRms))
        .add("metering", JsonObject()
                             .add("on", s.meteringOn)
                             .add("index", s.meterIndex)
                             .add("subscribers", subscribers)
                             .text())
        .add("flashAccess", s.flashAccess)
        .add("mcuImageBytes", s.mcuImage.size())
        .add("counters", JsonObject()
                             .add("memoryReads", s.memoryReads)
                             .add("memoryWrites", s.memoryWrites)
                             .add("memoryWritesRefused", s.memoryWritesRefused)
                             .add("parameterChanges", s.parameterChanges)
                             .add("flashErases", s.flashErases)
                             .add("flashPages", s.flashPages)
                             .add("mcuUploads", s.mcuUploads)
                             .add("resets", s.resets)
                             .text())
        .text("  ");
}

bool dumpState(const std::string& dir, const DumpedAmp& d, std::string& error) {
    char stem[16];
    // %02d pads the number to two digits: amplifier 3 gives /amp03, so its files are dir/amp03.lbr
    // and so on, with the slash supplied here.
    std::snprintf(stem, sizeof stem, "/amp%02d", d.number);
    const std::string base = dir + stem;
    const AmpState& s = *d.state;
    std::vector<std::uint8_t> library;
    // The library file is every memory record back to back, in the order of s.memories.
    library.reserve(kMemoryCount * kRecordSize);
    for (const auto& m : s.memories)
        library.insert(library.end(), m.begin(), m.end());
    const std::string json = settingsJson(d);
    // && short-circuits, so a failed write skips the files after it and leaves its message in
    // error.
    return writeFile(base + ".lbr", library.data(), library.size(), error) &&
           writeFile(base + ".flash.bin", s.flash.data(), s.flash.size(), error) &&
           writeFile(base + ".mcu.bin", s.mcuImage.data(), s.mcuImage.size(), error) &&
           writeFile(base + ".json", json.data(), json.size(), error);
}

} // namespace ampsim
