#pragma once
// A fresh empty folder under the system's temporary folder, removed with everything in it at
// the end of its scope; and whole-file reads and writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace amp::test {

using Bytes = std::vector<std::uint8_t>;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder, as text (for command lines).
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes `content` into `name` inside the folder and returns its path.
    std::filesystem::path write(const std::string& name, const Bytes& content) const;

private:
    std::filesystem::path path_;
};

Bytes readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const Bytes& content);

} // namespace amp::test
