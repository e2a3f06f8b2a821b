#pragma once
// Whole-file reads and writes shared by the setting files. A read takes a fixed number of bytes
// from the start of a file or nothing at all; a write replaces the file all at once, so a
// failure part-way never leaves a half-written file where the old one was.

#include <cstdint>
#include <span>
#include <string>

namespace amp {

enum class ReadStatus {
    Ok,
    CannotOpen, // missing, a folder, unreadable, or a read error
    TooShort,   // fewer bytes than the record(s) the file must hold; nothing is taken from it
};

// Fills `out` with the first out.size() bytes of the file. `out` is left as it was unless the
// result is Ok; bytes beyond out.size() are ignored.
ReadStatus readFileStart(const std::string& path, std::span<std::uint8_t> out);

// Makes `bytes` the whole content of the file at `path`: they go into a new file in the same
// folder, which then takes the old file's place in one rename (keeping the old file's
// permissions; a symbolic link keeps pointing at the replaced file). False when any step fails;
// the old file is then untouched and no temporary file is left behind. A path that names an
// existing device or pipe is written in place.
bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace amp
