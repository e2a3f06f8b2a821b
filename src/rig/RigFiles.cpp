/*
 * Holds the rig's file formats: when an amplifier's read counts as complete, library file and
 * backup folder names, the index.csv text, and the scene listing the rig's amplifiers. indexCsv
 * writes one row per amplifier through csvField. parseIndexCsv reads the same eight columns back
 * through csvLine, checking the header and each row's field count.
 */
#include "RigFiles.h"

#include "AmpModel.h"
#include "MemoryBank.h"
#include "Replies.h"
#include "Text8.h"

#include <cstdio>

namespace amp::rig {

bool RigAmp::complete() const {
    return !mac.empty() && statusRead && nameRead && memoriesRead == MemoryBank::kRecords;
}

// Names the first check that failed, in the order the checks run; e.g. memoriesRead 12 gives
// "memory 13 not read".
std::string RigAmp::result() const {
    if (mac.empty()) return "no announcement heard (MAC unknown)";
    if (!statusRead) return "no answer";
    if (!nameRead) return "name not read";
    if (memoriesRead < MemoryBank::kRecords)
        return "memory " + std::to_string(memoriesRead + 1) + " not read";
    return "ok";
}

// Any byte other than a letter, digit, '-', '_' or a non-leading '.' becomes '_', so
// "00:1A:2B:3C:4D:5E" becomes "00_1A_2B_3C_4D_5E.lbr" and no name starts with a dot.
std::string libraryFileName(std::string_view mac) {
    std::string name(mac);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '-' || c == '_' || (c == '.' && i > 0);
        if (!plain) name[i] = '_';
    }
    return name + ".lbr";
}

// Zero-padded fixed widths make names sort in time order for in-range values.
std::string backupFolderName(int year, int month, int day, int hour, int minute, int second) {
    char text[48];
    std::snprintf(text, sizeof text, "backup-%04d%02d%02d-%02d%02d%02d", year, month, day, hour,
                  minute, second);
    return text;
}

namespace {

std::string csvField(const std::string& text) {
    // Text without a comma, quote or line break is written as it is; otherwise it is quoted with
    // inner quotes doubled, e.g. a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The fields of one line starting at `at`; `at` moves past the line's end.
std::optional<std::vector<std::string>> csvLine(std::string_view text, std::size_t& at) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        // Inside quotes, commas and line breaks are kept as text, and a doubled quote stands for
        // one quote.
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (at + 1 < text.size() && text[at + 1] == '"') {
                fields.back() += '"';
                ++at;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\n') {
            ++at;
            break;
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    if (quoted) return std::nullopt;
    return fields;
}

constexpr const char* kHeader = "mac,ip,name,model,firmware,current memory,lock,result";

} // namespace

std::string indexCsv(std::span<const RigAmp> amps) {
    std::string out = std::string(kHeader) + "\n";
    for (const RigAmp& a : amps) {
        // Model, firmware, current memory (from 1) and lock come from the status read and stay
        // blank without it; the name needs its own read.
        const bool read = a.statusRead;
        out += csvField(a.mac) + "," + csvField(a.ip) + "," +
               csvField(a.nameRead ? fromText8(a.name8) : "") + "," +
               csvField(read ? std::string(modelFor(a.modelIndex).name) : "") + "," +
               csvField(read ? a.firmware : "") + "," +
               (read ? std::to_string(a.currentMemory + 1) : "") + "," +
               (read ? (a.lockState == kLockLocked ? "locked" : "unlocked") : "") + "," +
               csvField(a.result()) + "\n";
    }
    return out;
}

std::optional<std::vector<IndexRow>> parseIndexCsv(std::string_view text, std::string& error) {
    std::size_t at = 0;
    const auto header = csvLine(text, at);
    if (!header || header->size() != 8 || (*header)[0] != "mac") {
        error = "the first line is not the index's header";
        return std::nullopt;
    }
    std::vector<IndexRow> rows;
    for (int line = 2; at < text.size(); ++line) {
        const auto f = csvLine(text, at);
        if (f && f->size() == 1 && f->front().empty()) continue; // a blank line
        if (!f || f->size() != 8) {
            error = "line " + std::to_string(line) + " does not hold 8 fields";
            return std::nullopt;
        }
        IndexRow row{(*f)[0], (*f)[1], (*f)[2], (*f)[3], (*f)[4], -1, (*f)[6], (*f)[7]};
        const std::string& memory = (*f)[5];
        if (!memory.empty()) {
            int n = 0;
            for (const char c : memory) {
                // Stopping once n passes 64 keeps the sum from overflowing on long digit strings:
                // "650" fails at its last digit, while "07" reads as 7. An empty field leaves
                // currentMemory at -1.
                if (c < '0' || c > '9' || n > 64) {
                    n = 0;
                    break;
                }
                n = n * 10 + (c - '0');
            }
            if (n < 1 || n > MemoryBank::kRecords) {
                error = "line " + std::to_string(line) + ": current memory '" + memory +
                        "' is not 1 to 64";
                return std::nullopt;
            }
            row.currentMemory = n - 1;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Scene rigScene(std::span<const RigAmp> amps) {
    Scene scene;
    // Amplifiers beyond Scene::kEntries are left out of the scene, and count records how many
    // entries were set.
    const std::size_t n = std::min<std::size_t>(amps.size(), Scene::kEntries);
    for (std::size_t i = 0; i < n; ++i)
        setSceneEntry(scene.entries[i], amps[i].mac, -1, -1);
    scene.comment = "rig backup";
    scene.count = static_cast<std::uint8_t>(n);
    return scene;
}

} // namespace amp::rig
