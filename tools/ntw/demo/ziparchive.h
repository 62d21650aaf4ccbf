#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// ZIP archives made in memory, as the vendor packs a network file for download (KORmmddyy.zip
// holding KOR.ntw), and, for the tests of what a download may turn out to be, with what else an
// archive can hold.
namespace korvane::demo {

struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = false;  // kept as it is rather than deflated
    bool folder = false;  // a folder entry (name ending in '/'); data unused
    std::string password; // encrypted with it (traditional PKWARE) when not empty
    std::time_t modified = 0;
};

// The archive of the entries, in their order. Throws std::runtime_error when libzip refuses.
std::string zipArchive(const std::vector<ZipEntry> &entries);

// "KORmmddyy.zip": the vendor's name for the archive of a file whose newest day is given.
std::string downloadName(int year, int month, int day);

} // namespace korvane::demo
