// libFuzzer entry point for the reader's page decoding (jet/wire/pagedecode.h), which runs in the
// reader process where fuzz_open_read's coverage cannot see it. The input is a table's column
// layout followed by a data page; the page is taken apart as the reader does, and every value it
// accepts must lie inside its row, and every row inside the page, or the run aborts.
//
//   build-fuzz/bin/fuzz_pagedecode -max_len=4200 corpus-pages
//
// Input: byte 0 bit 0 = Jet 4, bit 1 = the table has variable columns; byte 1 = column count
// (0..63); 4 bytes a column (number, flags bit 0 = fixed, fixed offset, size or var index); then
// the page, zero-filled to its size.

#include "jet/wire/pagedecode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace korvane::jet::pagedecode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    RowFormat format;
    format.jet4 = (data[0] & 1) != 0;
    format.hasVarColumns = (data[0] & 2) != 0;
    const std::size_t columns = data[1] & 63;
    std::size_t at = 2;
    for (std::size_t c = 0; c < columns && at + 4 <= size; ++c, at += 4) {
        ColumnLayout col;
        col.number = data[at];
        col.fixed = (data[at + 1] & 1) != 0;
        col.fixedOffset = data[at + 2];
        col.size = data[at + 3];
        col.varIndex = data[at + 3];
        format.columns.push_back(col);
    }
    const std::size_t pageSize = format.jet4 ? 4096 : 2048;
    std::vector<std::uint8_t> page(pageSize, 0);
    if (at < size)
        std::memcpy(page.data(), data + at, std::min(size - at, pageSize));

    std::vector<RowSpan> rows;
    if (pageRows(page.data(), pageSize, format.jet4, rows) == nullptr) {
        RowCracker cracker(format);
        std::vector<Field> fields(format.columns.size());
        std::size_t end = pageSize;
        for (const RowSpan &r : rows) {
            if (r.start > r.end || r.end != end || r.end > pageSize)
                std::abort();
            end = r.start;
            if (r.deleted || cracker.crack(page.data(), r.start, r.end, fields.data()) != nullptr)
                continue;
            for (const Field &f : fields)
                if (f.size > 0 && (f.start < r.start || f.start + f.size > r.end))
                    std::abort();
        }
    }
    for (unsigned row = 0; row < 256; ++row) {
        RowSpan span;
        if (rowSpan(page.data(), pageSize, format.jet4, row, span) == nullptr &&
            (span.start > span.end || span.end > pageSize))
            std::abort();
    }
    return 0;
}
