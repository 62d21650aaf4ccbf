#pragma once

#include "jet/value.h"

namespace korvane::jet {

// True for the codes of ColumnType: a file's column of any other type is damaged (or of a kind no
// Jet 3 or Jet 4 file has), and no code may hold a ColumnType value outside the list.
constexpr bool isColumnType(unsigned code)
{
    if (code > 0xFF)
        return false;
    switch (static_cast<ColumnType>(code)) {
    case ColumnType::Bool:
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Money:
    case ColumnType::Float:
    case ColumnType::Double:
    case ColumnType::DateTime:
    case ColumnType::Binary:
    case ColumnType::Text:
    case ColumnType::Ole:
    case ColumnType::Memo:
    case ColumnType::Guid:
    case ColumnType::Numeric:
    case ColumnType::Complex:
        return true;
    }
    return false;
}

// Bytes a fixed-length column takes in a row's fixed area; 0 for yes/no (its value is the
// null-mask bit) and for the variable-length types.
constexpr int fixedColumnSize(ColumnType type)
{
    switch (type) {
    case ColumnType::Byte:
        return 1;
    case ColumnType::Int16:
        return 2;
    case ColumnType::Int32:
    case ColumnType::Complex:
    case ColumnType::Float:
        return 4;
    case ColumnType::Money:
    case ColumnType::Double:
    case ColumnType::DateTime:
        return 8;
    case ColumnType::Guid:
        return 16;
    case ColumnType::Numeric:
        return 17;
    default:
        return 0;
    }
}

} // namespace korvane::jet
