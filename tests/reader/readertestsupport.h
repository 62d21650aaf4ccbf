#pragma once

#include <filesystem>
#include <string>

namespace readertest {

// The real Access-made files, or an empty path when the folder is absent.
std::filesystem::path realDb(const std::string &name);

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path file(const std::string &name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::string readAll(const std::filesystem::path &path);
void writeAll(const std::filesystem::path &path, const std::string &bytes);

// Output of a shell command, or nullopt-like empty with ok = false when it fails.
struct CommandResult {
    bool ok = false;
    std::string out;
};
CommandResult runCommand(const std::string &command);
bool haveCommand(const std::string &name);
std::string shellQuote(const std::string &s);

} // namespace readertest
