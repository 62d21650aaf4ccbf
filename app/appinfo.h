#pragma once

#include "core/vendor.h"

namespace korvane::app {

// The main window's caption is captionPrefix + copyrightNotice + " " + versionMark.
inline constexpr char captionPrefix[] = "KOR - Quantarel ";
using core::copyrightNotice;
inline constexpr char versionMark[] = "(v1.100)";

// The copyright line of the splash window.
using core::copyrightLine;

// Exit statuses: the file could not be used, or the computer's date lies before the data.
inline constexpr int exitNetworkFileUnusable = 1;
inline constexpr int exitDateIncorrect = 2;

} // namespace korvane::app
