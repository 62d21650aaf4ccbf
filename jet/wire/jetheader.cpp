/*
 * Screens a file from its first bytes and its size alone, returning the first objection as text,
 * or an empty string when no check fails.
 */
#include "jet/wire/jetheader.h"

#include <cstring>

namespace korvane::jet {

namespace {

constexpr std::uint64_t minimumPages = 3; // header, page 1, the catalogue's definition on page 2

} // namespace

std::string jetFileProblem(const unsigned char *head, std::size_t got, std::uint64_t size)
{
    if (size == 0)
        return "the file is empty";
    static const char signature[] = "Standard Jet DB";
    // The length is tested first, so neither memcmp nor the version byte below reads past got;
    // sizeof counts the terminating zero, so bytes 4 to 19 must match.
    if (got < jetHeadSize || head[0] != 0 ||
        std::memcmp(head + 4, signature, sizeof signature) != 0)
        return "it is not a Jet (Access) database";
    const unsigned version = head[0x14];
    if (version > 1)
        return "unsupported format (version " + std::to_string(version) +
               "): only Jet 3 and Jet 4 files (Access 97 to 2003) are read";
    // The page size scales the minimum: 6144 bytes for version 0, 12288 for version 1.
    const std::uint64_t pageSize = version == 0 ? 2048 : 4096;
    if (size < minimumPages * pageSize)
        return "it is too small to be a database (" + std::to_string(size) +
               " bytes; a Jet file has at least " + std::to_string(minimumPages) + " pages of " +
               std::to_string(pageSize) + " bytes)";
    if (size % pageSize != 0)
        return "the file is damaged: its size (" + std::to_string(size) +
               " bytes) is not a whole number of " + std::to_string(pageSize) +
               "-byte pages (truncated?)";
    return {};
}

} // namespace korvane::jet
