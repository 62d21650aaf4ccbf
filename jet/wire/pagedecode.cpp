/*
 * Finds where rows lie in a data page and where column values lie in a row, without decoding or
 * copying any value. pageRows walks a page's whole offset table, rowSpan looks up one row by
 * number, and the start and end from either can go to RowCracker::crack, which fills one Field per
 * column of its RowFormat. Each returns nullptr or a fixed message. crack reuses a member for its
 * offsets, so one RowCracker must not serve two threads at once.
 */
#include "jet/wire/pagedecode.h"

#include "jet/wire/mdbdecode.h"

namespace korvane::jet::pagedecode {

namespace {

using mdbdecode::u16;

constexpr std::uint16_t offsetMask = 0x1FFF;
constexpr std::uint16_t deletedFlag = 0x4000;

} // namespace

const char *pageRows(const std::uint8_t *page, std::size_t pageSize, bool jet4,
                     std::vector<RowSpan> &rows)
{
    rows.clear();
    const std::size_t countAt = rowCountOffset(jet4);
    const unsigned count = u16(page + countAt);
    const std::size_t tableEnd = countAt + 2 + 2 * std::size_t{count};
    if (tableEnd > pageSize)
        return "its page states more rows than the page can hold";
    // Rows fill the page from its end downwards. In a 4096-byte page, entries 4000 and 3900 give
    // [4000, 4096) and [3900, 4000); equal starts give an empty row.
    std::size_t end = pageSize;
    for (unsigned r = 0; r < count; ++r) {
        const std::uint16_t entry = u16(page + countAt + 2 + 2 * r);
        const std::size_t start = entry & offsetMask;
        if (start < tableEnd || start > end)
            return start > pageSize ? "it lies outside its page"
                   : start > end    ? "it overlaps the row before it"
                                    : "it overlaps its page's row table";
        rows.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end),
                        (entry & deletedFlag) != 0});
        end = start;
    }
    return nullptr;
}

const char *rowSpan(const std::uint8_t *page, std::size_t pageSize, bool jet4, unsigned row,
                    RowSpan &span)
{
    const std::size_t countAt = rowCountOffset(jet4);
    const unsigned count = u16(page + countAt);
    const std::size_t tableEnd = countAt + 2 + 2 * std::size_t{count};
    if (tableEnd > pageSize)
        return "its page states more rows than it can hold";
    if (row >= count)
        return "its row does not exist";
    const std::uint16_t entry = u16(page + countAt + 2 + 2 * row);
    const std::size_t start = entry & offsetMask;
    // The entry two bytes lower holds the start of the preceding row, which is this row's end; its
    // flag bits are masked off too.
    const std::size_t end = row == 0 ? pageSize : u16(page + countAt + 2 * row) & offsetMask;
    if (start < tableEnd || end > pageSize || start > end)
        return "its row lies outside its page or overlaps another";
    span = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end),
            (entry & deletedFlag) != 0};
    // span is already filled here, so a deleted row still reports its bounds.
    if (span.deleted)
        return "its row is deleted";
    return nullptr;
}

// Works inwards from both ends of the row: column count at the front, null mask and offset table
// at the back, values between. The page size is not passed, so the caller must ensure that start
// <= end and that end lies within the page. After a message, fields may be partly filled.
const char *RowCracker::crack(const std::uint8_t *page, std::size_t start, std::size_t end,
                              Field *fields)
{
    const RowFormat &f = m_format;
    const std::size_t size = end - start;
    const std::size_t countSize = f.jet4 ? 2 : 1;
    if (size < countSize)
        return "it is too short to hold its column count";
    const unsigned rowColumns = f.jet4 ? u16(page + start) : page[start];
    const std::size_t maskSize = (rowColumns + 7) / 8;
    if (countSize + maskSize > size)
        return "its null mask does not fit in it";
    const std::uint8_t *mask = page + end - maskSize;

    // Offsets from the row's start. Values lie in [countSize, dataEnd); the fixed area ends where
    // the first variable-length value starts.
    unsigned varCount = 0;
    std::size_t dataEnd = size - maskSize;
    if (f.hasVarColumns) {
        // Stored backwards from the null mask: the count, then offset 0, 1, ... and the end of
        // the data last. Jet 3 keeps one byte per offset and restores the high part through a
        // table of jumps between the count and the offsets, one per 256 bytes of row.
        if (f.jet4) {
            if (countSize + maskSize + 2 > size)
                return "its table of variable-length values does not fit in it";
            varCount = u16(page + end - maskSize - 2);
            // One offset more than there are values: 3 values take 2 + 8 = 10 bytes.
            const std::size_t tableBytes = 2 + 2 * (std::size_t{varCount} + 1);
            if (countSize + maskSize + tableBytes > size)
                return "its table of variable-length values does not fit in it";
            m_offsets.resize(varCount + 1);
            const std::uint8_t *p = page + end - maskSize - 4;
            for (unsigned i = 0; i <= varCount; ++i, p -= 2)
                m_offsets[i] = u16(p);
            dataEnd = size - maskSize - tableBytes;
        } else {
            if (countSize + maskSize + 1 > size)
                return "its table of variable-length values does not fit in it";
            varCount = page[end - 1 - maskSize];
            std::size_t jumps = (size - 1) / 256;
            // The 2 covers the count byte and the extra end offset. Passing this check also keeps
            // the subtractions below from going under the row's start.
            if (countSize + maskSize + 2 + jumps + varCount > size)
                return "its table of variable-length values does not fit in it";
            const std::size_t firstOffset = end - 2 - maskSize - jumps; // offset 0, absolute
            dataEnd = firstOffset - varCount - start;                   // where the end offset sits
            // The leftmost jump is a placeholder when the data end lies below its 256 bytes.
            if (dataEnd / 256 < jumps)
                --jumps;
            const std::uint8_t *jump = page + end - 2 - maskSize; // jump k at jump[-k]
            std::size_t jumpsUsed = 0;
            m_offsets.resize(varCount + 1);
            for (unsigned i = 0; i <= varCount; ++i) {
                // A jump names the index from which offsets gain another 256: with one jump of
                // value 2, offsets 0 and 1 stay as stored, and a stored 10 at index 2 becomes 266.
                // This is a loop because a long value can cross several boundaries, repeating the
                // index.
                while (jumpsUsed < jumps && i == *(jump - jumpsUsed))
                    ++jumpsUsed;
                m_offsets[i] = static_cast<std::uint32_t>(page[firstOffset - i] + 256 * jumpsUsed);
            }
        }
        // Otherwise rowFixed below would wrap round to a huge count.
        if (varCount > rowColumns)
            return "it states more variable-length values than columns";
        // Ascending offsets keep the size subtraction below from wrapping; equal neighbours mean
        // an empty value.
        std::uint32_t previous = static_cast<std::uint32_t>(countSize);
        for (unsigned i = 0; i <= varCount; ++i) {
            if (m_offsets[i] < previous)
                return "its variable-length values are out of order";
            previous = m_offsets[i];
        }
        if (m_offsets[varCount] > dataEnd)
            return "its variable-length values run past their end";
    }
    const std::size_t fixedEnd = f.hasVarColumns ? m_offsets[0] : dataEnd;
    // A row may hold fewer columns than the format lists. With 5 columns in the row and 2 variable
    // values, the first 3 fixed columns in format order get a place and later fixed ones become
    // null.
    const unsigned rowFixed = rowColumns - varCount;

    unsigned fixedFound = 0;
    Field *field = fields;
    for (const ColumnLayout &c : f.columns) {
        const std::size_t maskByte = c.number / 8u;
        field->null = maskByte >= maskSize || (mask[maskByte] & (1u << (c.number % 8u))) == 0;
        if (c.fixed && fixedFound < rowFixed) {
            const std::size_t at = countSize + c.fixedOffset;
            if (c.size > 0 && at + c.size > fixedEnd)
                return "a fixed-length value lies outside the row's fixed area";
            field->start = static_cast<std::uint32_t>(start + at);
            field->size = c.size;
            ++fixedFound;
        } else if (!c.fixed && c.varIndex < varCount) {
            field->start = static_cast<std::uint32_t>(start + m_offsets[c.varIndex]);
            field->size = m_offsets[c.varIndex + 1u] - m_offsets[c.varIndex];
        } else {
            // The row holds no such column, so it is null whatever its mask bit says.
            field->start = 0;
            field->size = 0;
            field->null = true;
        }
        ++field;
    }
    return nullptr;
}

} // namespace korvane::jet::pagedecode
