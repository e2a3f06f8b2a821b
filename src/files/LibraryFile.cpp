/*
 * Reads and writes a library file as the bank's raw bytes through the shared whole-file helpers.
 */
#include "LibraryFile.h"

namespace amp {

ReadStatus readLibraryFile(const std::string& path, MemoryBank& bank) {
    return readFileStart(path, bank.bytes());
}

bool writeLibraryFile(const std::string& path, const MemoryBank& bank) {
    return replaceFile(path, bank.bytes());
}

} // namespace amp
