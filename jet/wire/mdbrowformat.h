#pragma once

#include "jet/wire/pagedecode.h"

#include <mdbtools.h>

// How a table's columns sit in its rows, from the definition libmdb has read. Only for code that
// links libmdb: the reader process and the test that compares its rows with libmdb's.
namespace korvane::jet::pagedecode {

inline RowFormat rowFormatOf(const MdbTableDef *table, bool jet4)
{
    RowFormat format;
    format.jet4 = jet4;
    format.hasVarColumns = table->num_var_cols > 0;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        format.columns.push_back({static_cast<std::uint16_t>(col->col_num), col->is_fixed != 0,
                                  static_cast<std::uint16_t>(col->fixed_offset),
                                  static_cast<std::uint16_t>(col->col_size),
                                  static_cast<std::uint16_t>(col->var_col_num)});
    }
    return format;
}

} // namespace korvane::jet::pagedecode
