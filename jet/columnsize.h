#pragma once

#include "jet/value.h"

namespace korvane::jet {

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
