#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The network file inside a downloaded ZIP archive, taken out in memory by the reader process.
namespace korvane::jet::archive {

// The one entry a network file's archive holds, matched without regard to case.
inline constexpr char networkEntryName[] = "KOR.ntw";

// An entry may unpack to at most this many times its packed size: a network file packs to a
// fraction of its size, a ZIP bomb to a thousandth.
inline constexpr std::uint64_t maximumPackingRatio = 200;

// Checks the ZIP archive in data and writes its network file's bytes to fd. The archive must hold
// exactly one entry, named networkEntryName in any case, not encrypted, stored or deflated, that
// states at most limit bytes and at most maximumPackingRatio times its packed size (and the
// archive's size), unpacks to exactly what it states and matches its CRC. Names in the archive
// are only ever shown, never used as paths. Returns why the archive cannot be used, naming what
// it holds; empty when the entry was written whole.
std::string unpackNetworkFile(const char *data, std::size_t size, std::uint64_t limit, int fd);

// An entry's name as a message shows it: control characters as '?', at most 80 bytes.
std::string shownEntryName(const char *name);

} // namespace korvane::jet::archive
