#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The checks that cost nothing and keep libmdb away from bytes it would misread, on a file's first
// bytes and its size: made by the client on a file before it starts the reader, and by the reader
// on a network file it has unpacked from an archive.
namespace korvane::jet {

// Bytes of a file's start that jetFileProblem looks at.
inline constexpr std::size_t jetHeadSize = 0x18;

// Why a file that starts with head (got bytes of it, at most jetHeadSize are looked at) and holds
// size bytes cannot be a Jet 3 or Jet 4 database ("it is not a Jet (Access) database", "the file
// is damaged: its size ... (truncated?)"); empty when nothing speaks against it.
std::string jetFileProblem(const unsigned char *head, std::size_t got, std::uint64_t size);

} // namespace korvane::jet
