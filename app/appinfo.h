#pragma once

namespace korvane::app {

// The main window's caption is captionPrefix + copyrightNotice + " " + versionMark.
inline constexpr char captionPrefix[] = "KOR - Quantarel ";
inline constexpr char copyrightNotice[] = "\u00A9 2026 KORVANE Project";
inline constexpr char versionMark[] = "(v1.100)";

// The copyright line of the splash window.
inline constexpr char copyrightLine[] = "Copyright \u00A9 2026 KORVANE Project";

// Exit statuses: the file could not be used, or the computer's date lies before the data.
inline constexpr int exitNetworkFileUnusable = 1;
inline constexpr int exitDateIncorrect = 2;

} // namespace korvane::app
