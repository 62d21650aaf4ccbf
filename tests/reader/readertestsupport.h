#pragma once

#include "tempdir.h"

#include <filesystem>
#include <string>

namespace readertest {

// The real Access-made files, or an empty path when the folder is absent.
std::filesystem::path realDb(const std::string &name);

using korvane::testsupport::TempDir;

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
