#pragma once

#include <string>

namespace korvane::testsupport {

// The whole file, byte for byte ("" when it cannot be read).
std::string readBytes(const std::string &path);
// Replaces the file's content with bytes; false when it cannot be written.
bool writeBytes(const std::string &path, const std::string &bytes);

} // namespace korvane::testsupport
