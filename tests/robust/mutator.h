#pragma once

#include "mutant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::robust {

// Makes mutants of one Jet file. The page structure is read from the seed's bytes (page size from
// the version byte, page types from each page's first byte), so that edits aim at page headers,
// table definitions, data pages and usage maps as well as anywhere at random. make(i) depends
// only on the seed's name, its bytes and i: the same index gives the same mutant on every run.
class Mutator {
public:
    Mutator(std::string seedName, std::string bytes);

    Mutant make(std::uint64_t index) const;

    std::uint32_t pageSize() const { return m_pageSize; }
    std::uint64_t pageCount() const { return m_bytes.size() / m_pageSize; }

private:
    bool jet4() const { return m_pageSize == 4096; }

    std::string m_seed;
    std::string m_bytes;
    std::uint32_t m_pageSize;
    std::vector<std::uint64_t> m_dataPages, m_tdefPages;
};

} // namespace korvane::robust
