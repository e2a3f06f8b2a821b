#pragma once
// Whole-file reads and writes shared by the setting files. A read takes a fixed number of bytes
// from the start of a file or nothing at all; a write replaces the file all at once, so a
// failure part-way never leaves a half-written file where the old one was. Only regular files
// are read or written: a name typed into a file dialog may be a pipe or a device, and opening
// one of those for reading could wait for a writer that never comes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace amp {

enum class ReadStatus {
    Ok,
    CannotOpen, // missing, a folder, a pipe or device, unreadable, or a read error
    TooShort,   // fewer bytes than the record(s) the file must hold; nothing is taken from it
};

// Reads the first out.size() bytes of a regular file (fewer when the file is shorter) into
// `out` and returns how many were read. Nothing when the path is not a regular file or cannot
// be opened or read; the open never waits (a pipe with no writer is refused at once).
std::optional<std::size_t> readRegularFile(const std::string& path, std::span<std::uint8_t> out);

// Fills `out` with the first out.size() bytes of the file. `out` is left as it was unless the
// result is Ok; bytes beyond out.size() are ignored.
ReadStatus readFileStart(const std::string& path, std::span<std::uint8_t> out);

// Makes `bytes` the whole content of the file at `path`: they go into a new file in the same
// folder, which then takes the old file's place in one rename (keeping the old file's
// permissions; a symbolic link keeps pointing at the replaced file). False when any step fails;
// the old file is then untouched and no temporary file is left behind. A path that names
// anything but a regular file (a folder, a pipe, a device) is refused. Temporary files that an
// interrupted save left in the folder are removed first: hidden ".NAME.tmp-PID-N" files whose
// process has ended or that nobody has written to for ten minutes (a save writes its file
// within moments, so another program's save in progress keeps its file).
bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace amp
