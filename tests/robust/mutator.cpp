/*
 * Turns a seed file and an index into a list of edits that damage the file in a repeatable way;
 * the bytes held here are only read. The constructor sets the page size and sorts the pages after
 * the first into data and table-definition lists. make() then seeds a private generator from the
 * seed name and the index, draws one kind of damage, and uses those lists and the little-endian
 * readers to place it on a meaningful field. All choices come from that one generator, so adding,
 * removing or reordering a draw changes the mutants that existing indices stand for.
 */
#include "mutator.h"

#include <algorithm>

namespace korvane::robust {

namespace {

// splitmix64: a tiny generator whose sequence is the same on every platform and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // The state moves by an odd constant, so it runs through all 2^64 values before repeating;
        // the shifts and multiplications below only scramble the value returned.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0)
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // True for draws 0 to percent - 1: chance(40) accepts 0..39 out of 0..99.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    // The list must not be empty: below(0) gives 0, and v[0] would then read past the end. Callers
    // test the page lists first.
    template <class T> T pick(const std::vector<T> &v) { return v[below(v.size())]; }

private:
    std::uint64_t m_state;
};

std::uint64_t hashName(const std::string &s)
{
    std::uint64_t h = 0xCBF29CE484222325ULL; // FNV-1a
    // Taken as unsigned char so that bytes from 0x80 up hash alike where plain char is signed and
    // where it is not.
    for (unsigned char c : s)
        h = (h ^ c) * 0x100000001B3ULL;
    return h;
}

// Little-endian: bytes B0 01 read as 0x01B0. A read that would pass the end gives 0, so offsets
// taken from damaged or odd seeds can be passed in unchecked.
std::uint32_t get16(const std::string &b, std::uint64_t off)
{
    if (off + 2 > b.size())
        return 0;
    return static_cast<std::uint8_t>(b[off]) | static_cast<std::uint8_t>(b[off + 1]) << 8;
}

// All four bytes are checked first; otherwise a value straddling the end would come back as its
// low half instead of 0.
std::uint32_t get32(const std::string &b, std::uint64_t off)
{
    return off + 4 > b.size() ? 0 : get16(b, off) | get16(b, off + 2) << 16;
}

} // namespace

Mutator::Mutator(std::string seedName, std::string bytes)
    : m_seed(std::move(seedName)), m_bytes(std::move(bytes))
{
    // Must be set before the loop, since pageCount() divides by it. A file too short to have the
    // version byte counts as 4096.
    m_pageSize = m_bytes.size() > 0x14 && m_bytes[0x14] == 0 ? 2048 : 4096;
    // Page 0 is left out of both lists. pageCount() rounds down, so a partial last page is not
    // looked at and the index below stays inside the file.
    for (std::uint64_t p = 1; p < pageCount(); ++p) {
        const char type = m_bytes[p * m_pageSize];
        if (type == 0x01)
            m_dataPages.push_back(p);
        else if (type == 0x02)
            m_tdefPages.push_back(p);
    }
}

Mutant Mutator::make(std::uint64_t index) const
{
    // Multiplying by an odd constant is one-to-one modulo 2^64, so two indices of the same seed
    // never start from the same state.
    Rng rng(hashName(m_seed) ^ (index * 0xD1B54A32D192ED03ULL));
    Mutant m;
    m.seed = m_seed;
    const std::uint64_t size = m_bytes.size();
    // At least 1, so that a file shorter than one page still has page 0 to aim at.
    const std::uint64_t pages = std::max<std::uint64_t>(1, pageCount());
    const std::uint64_t ps = m_pageSize;
    const bool j4 = jet4();
    auto pageOf = [&](const std::vector<std::uint64_t> &list) {
        return list.empty() ? rng.below(pages) : rng.pick(list);
    };
    auto set = [&](const char *label, int width, std::uint64_t offset, std::uint64_t value) {
        m.label = label;
        const Edit::Kind kind = width == 1   ? Edit::Kind::Set8
                                : width == 2 ? Edit::Kind::Set16
                                             : Edit::Kind::Set32;
        m.edits.push_back({kind, offset, value, 0});
    };
    // Values that break a 16- or 32-bit field in the ways a reader has to expect.
    auto big16 = [&](std::uint32_t original) {
        // The mask below wraps results that outgrow the field: 0xFFFF + 1 becomes 0.
        const std::vector<std::uint64_t> v{
            0xFFFF, 0x7FFF, 0x8000, 0x1FFF, ps, ps - 1, 0, original + 1u, 256, original | 0x4000u};
        return rng.pick(v) & 0xFFFF;
    };
    auto big32 = [&](std::uint32_t original) {
        const std::vector<std::uint64_t> v{0xFFFFFFFF, 0x7FFFFFFF,      0x80000000,
                                           pages,      pages + 1,       0,
                                           0x00FFFFFF, original + 1ULL, original * 2ULL};
        return rng.pick(v) & 0xFFFFFFFF;
    };
    // A page pointer (page << 8 | row): beyond the file, a row that does not exist, page 0.
    auto bigPointer = [&](std::uint32_t original) {
        // For 0x0502, page 5 row 2, the third value gives 0x05FF, row 255 of the same page, and
        // the fourth 0x0602, the same row one page on.
        const std::vector<std::uint64_t> v{
            0xFFFFFFFF, (pages + 1) << 8,        original | 0xFF, original + 0x100,
            0,          original ^ 0x80000000ULL};
        return rng.pick(v) & 0xFFFFFFFF;
    };

    // The limits below are running percentages. A draw of 50..71 without data pages falls through
    // to the table definitions, and without those to a plain byte flip.
    const std::uint64_t kind = rng.below(100);
    if (kind < 14) {
        m.label = "flip.any";
        const std::uint64_t off = rng.below(size);
        // The mask is 1..255, never 0, so the flip always changes the byte. Braces evaluate left
        // to right, which fixes the order of the two draws.
        m.edits.push_back({Edit::Kind::Xor, off, 1 + rng.below(255), 0});
    } else if (kind < 22) {
        m.label = "flip.several";
        const std::uint64_t page = rng.below(pages);
        const std::uint64_t n = 2 + rng.below(7);
        for (std::uint64_t i = 0; i < n; ++i)
            m.edits.push_back({Edit::Kind::Xor, page * ps + rng.below(ps), 1 + rng.below(255), 0});
    } else if (kind < 32) {
        m.label = "flip.header";
        // The chance is drawn before the list is tested, so this step uses up one draw whether or
        // not the seed has definition pages.
        const bool tdef = rng.chance(40) && !m_tdefPages.empty();
        const std::uint64_t page = rng.chance(10) ? 0 : pageOf(tdef ? m_tdefPages : m_dataPages);
        const std::uint64_t span = tdef ? (j4 ? 63 : 43) : (j4 ? 24 : 20);
        m.edits.push_back({Edit::Kind::Xor, page * ps + rng.below(span), 1 + rng.below(255), 0});
    } else if (kind < 37) {
        m.label = "truncate.anywhere";
        m.edits.push_back({Edit::Kind::Truncate, rng.below(size), 0, 0});
    } else if (kind < 42) {
        m.label = "truncate.page";
        m.edits.push_back({Edit::Kind::Truncate, rng.below(pages) * ps, 0, 0});
    } else if (kind < 50) {
        const bool zero = rng.chance(50);
        m.label = zero ? "page.zero" : "page.ff";
        // Some of the fills are steered to the first three pages, which a plain draw would seldom
        // hit in a large file.
        const std::uint64_t page =
            rng.chance(15) ? rng.below(std::min<std::uint64_t>(3, pages)) : rng.below(pages);
        m.edits.push_back({Edit::Kind::Fill, page * ps, zero ? 0u : 0xFFu, ps});
    } else if (kind < 72 && !m_dataPages.empty()) {
        // Data page: free space, owner, row count, row offsets.
        const std::uint64_t base = rng.pick(m_dataPages) * ps;
        const std::uint64_t countAt = base + (j4 ? 12 : 8);
        const std::uint32_t rows = get16(m_bytes, countAt);
        // Draws 3 and 4 both reach the default case, so row offsets are hit twice as often as each
        // other field.
        switch (rng.below(5)) {
        case 0:
            set("data.freespace", 2, base + 2, big16(get16(m_bytes, base + 2)));
            break;
        case 1: {
            // Another table's definition page is the subtle case: the page silently changes hands.
            const std::uint32_t owner = get32(m_bytes, base + 4);
            set("data.owner", 4, base + 4,
                rng.chance(40) && !m_tdefPages.empty() ? rng.pick(m_tdefPages) : big32(owner));
            break;
        }
        case 2:
            set("data.rowcount", 2, countAt, big16(rows));
            break;
        default: {
            // The offsets follow the count, two bytes each. The draw goes up to two entries past
            // the last: 3 rows give entries 0..4, base + 14 to base + 22 in the 4096-byte layout.
            const std::uint64_t entry = countAt + 2 + 2 * rng.below(rows + 2);
            set("data.rowoffset", 2, entry, big16(get16(m_bytes, entry)));
            break;
        }
        }
    } else if (!m_tdefPages.empty()) {
        // Page 2 is aimed at one time in five, whether or not it was listed.
        const std::uint64_t base = (rng.chance(20) ? 2 : rng.pick(m_tdefPages)) * ps;
        struct Field {
            const char *label;
            int j3, j4, width;
        };
        static const Field fields[] = {
            {"tdef.nextpage", 4, 4, 4},    {"tdef.length", 8, 8, 4},
            {"tdef.rowcount", 12, 16, 4},  {"tdef.maxcol", 21, 41, 2},
            {"tdef.varcols", 23, 43, 2},   {"tdef.colcount", 25, 45, 2},
            {"tdef.logidx", 27, 47, 4},    {"tdef.realidx", 31, 51, 4},
            {"tdef.usedpages", 35, 55, 4}, {"tdef.freepages", 39, 59, 4},
        };
        // Draws 0..9 pick a field from the table, 10 the usage map, and 11 or 12 a column
        // descriptor.
        const std::uint64_t choice = rng.below(std::size(fields) + 3);
        if (choice < std::size(fields)) {
            const Field &f = fields[choice];
            const std::uint64_t off = base + static_cast<std::uint64_t>(j4 ? f.j4 : f.j3);
            const std::uint32_t original = f.width == 2 ? get16(m_bytes, off) : get32(m_bytes, off);
            // Told by the 4096-byte offset even when the other layout is in use, so a new row in
            // the table has to fit this test.
            const bool pointer = f.j4 >= 55 || f.j4 == 4;
            set(f.label, f.width, off,
                pointer        ? bigPointer(original)
                : f.width == 2 ? big16(original)
                               : big32(original));
        } else if (choice == std::size(fields)) {
            // The usage map the used-pages pointer leads to: its type and its first page.
            const std::uint32_t ptr = get32(m_bytes, base + (j4 ? 55 : 35));
            const std::uint64_t mapPage = ptr >> 8, row = ptr & 0xFF;
            const std::uint64_t pageBase = mapPage * ps;
            const std::uint64_t countAt = pageBase + (j4 ? 12 : 8);
            // The pointer can only be followed if its page and row exist; if not, the pointer
            // itself is edited.
            if (mapPage >= pages || row >= get16(m_bytes, countAt)) {
                set("usagemap.pointer", 4, base + (j4 ? 55 : 35), bigPointer(ptr));
            } else {
                // The low 13 bits are the offset within the page: 0x4FD0 gives 0x0FD0.
                const std::uint64_t rowStart =
                    pageBase + (get16(m_bytes, countAt + 2 + 2 * row) & 0x1FFF);
                if (rng.chance(40))
                    set("usagemap.type", 1, rowStart,
                        rng.pick(std::vector<std::uint64_t>{1, 2, 0xFF}));
                else
                    set("usagemap.firstpage", 4, rowStart + 1, big32(get32(m_bytes, rowStart + 1)));
            }
        } else {
            // A column descriptor: type, number, var index, flags, fixed offset, length.
            const std::uint64_t cols = get16(m_bytes, base + (j4 ? 45 : 25));
            const std::uint64_t realIdx = get32(m_bytes, base + (j4 ? 51 : 31));
            // The descriptors come after one entry per real index. With 2 of those and column 3 in
            // the 4096-byte layout: 63 + 2 * 12 + 3 * 25 = 162 bytes from base. A column count of
            // 0 still picks slot 0.
            const std::uint64_t descAt =
                base + (j4 ? 63 : 43) + realIdx * (j4 ? 12 : 8) +
                rng.below(std::max<std::uint64_t>(1, cols)) * (j4 ? 25 : 18);
            struct ColField {
                const char *label;
                int j3, j4, width;
            };
            static const ColField colFields[] = {
                {"column.type", 0, 0, 1},          {"column.number", 1, 5, 2},
                {"column.varindex", 3, 7, 2},      {"column.flags", 13, 15, 1},
                {"column.fixedoffset", 14, 21, 2}, {"column.length", 16, 23, 2},
            };
            const ColField &f = colFields[rng.below(std::size(colFields))];
            const std::uint64_t off = descAt + static_cast<std::uint64_t>(j4 ? f.j4 : f.j3);
            if (f.width == 1)
                set(f.label, 1, off,
                    rng.pick(std::vector<std::uint64_t>{0, 0xFF, 0x7F, 0x10, 0x0B, 0x0C}));
            else
                set(f.label, 2, off, big16(get16(m_bytes, off)));
        }
    } else {
        m.label = "flip.any";
        m.edits.push_back({Edit::Kind::Xor, rng.below(size), 1 + rng.below(255), 0});
    }
    return m;
}

} // namespace korvane::robust
