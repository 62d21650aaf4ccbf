#pragma once

#include "jet/table.h"

#include <optional>
#include <string>
#include <vector>

// Checks that the independent readers return what the writer was given.
namespace korvane::writertest {

// Every cell of expected against mdb-reader's table: equal values, nulls distinct from "".
// mdb-reader converts dates linearly, so a time of day before 1899-12-30 comes back shifted
// (see expectedFromMdbReader); everything else must be exact. Returns the differences found
// (at most a few, described).
std::vector<std::string> compareWithMdbReader(const jet::Table &expected, const jet::Table &got,
                                              jet::JetVersion version);

// What mdb-reader returns for a stored value of the given column type.
jet::Value expectedFromMdbReader(const jet::Value &written, jet::ColumnType type);

// mdb-export's text for a value with -D/-T '%Y-%m-%d %H:%M:%S' -0 NULL -b hex, or nullopt for
// NULL.
// scale: a decimal column's scale.
std::optional<std::string> expectedFromMdbExport(const jet::Value &written, jet::ColumnType type,
                                                 int scale = 0);

// Runs mdb-export on one table and compares every cell (and the header) with expected.
std::vector<std::string> compareWithMdbExport(const std::string &path, const jet::Table &expected);

} // namespace korvane::writertest
