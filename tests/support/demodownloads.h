#pragma once

#include <string>

namespace korvane::testsupport {

// The bytes of a one-year demo network file of seed 4 whose newest day is the given day of
// December 2026; files of the same seed agree day by day, as daily downloads do. Written once
// per day and kept for the test program's life.
const std::string &decemberDemoFile(int dayOfMonth);

// A download as the vendor serves it: a ZIP archive holding bytes as KOR.ntw.
std::string downloadOf(const std::string &networkBytes);

} // namespace korvane::testsupport
