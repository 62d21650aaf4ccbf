#pragma once

#include "core/vendor.h"

namespace korvane::app {

// The main window's caption is captionPrefix + copyrightNotice + " " + versionMark.
inline constexpr char captionPrefix[] = "KOR - Quantarel ";
using core::copyrightNotice;
inline constexpr char versionMark[] = "(v1.100)";

// The copyright line of the splash window.
using core::copyrightLine;

// Exit statuses: the file could not be used, or the computer's date lies before the data; 3 is
// a failure that no handler caught (Application). Then our own: a command line that is not
// `korvane [FILE]`, and an installation that lacks the reader process.
inline constexpr int exitNetworkFileUnusable = 1;
inline constexpr int exitDateIncorrect = 2;
inline constexpr int exitUsage = 4;
inline constexpr int exitInstallationIncomplete = 5;

} // namespace korvane::app
