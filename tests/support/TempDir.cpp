/*
 * Makes a uniquely named folder with mkdtemp, removes it with its contents on destruction, and
 * reads or writes whole files as raw bytes.
 */
#include "TempDir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace amp::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amp-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the buffer, so path_ is taken after the call; a failure
    // throws, so no TempDir exists without its folder.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const Bytes& content) const {
    const auto file = path_ / name;
    writeFile(file, content);
    return file;
}

Bytes readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& file, const Bytes& content) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()),
               static_cast<std::streamsize>(content.size()));
}

} // namespace amp::test
