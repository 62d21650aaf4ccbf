#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::robust {

// One change to a file's bytes.
struct Edit {
    enum class Kind { Xor, Set8, Set16, Set32, Fill, Truncate };
    Kind kind = Kind::Xor;
    std::uint64_t offset = 0; // Truncate: the new length
    std::uint64_t value = 0;  // Xor mask, value written (little-endian), Fill byte
    std::uint64_t length = 0; // Fill only
};

// A damaged copy of a seed file, written as a one-line recipe so that a failing case can be kept
// as a regression fixture without its bytes:
//   SEED LABEL EDIT...
//   demo-jet4 tdef.colcount set16@12333=0xffff
// with EDIT one of xor@OFFSET=0xMASK, set8|set16|set32@OFFSET=0xVALUE, fill@OFFSET+LENGTH=0xBYTE,
// truncate@LENGTH (offsets and lengths in decimal).
struct Mutant {
    std::string seed;
    std::string label;
    std::vector<Edit> edits;

    std::string recipe() const;
    // Throws std::invalid_argument on a malformed line.
    static Mutant parse(const std::string &line);
    // Edits past the end of the file are ignored; a truncation never grows the file.
    void apply(std::string &bytes) const;
};

} // namespace korvane::robust
