#pragma once

#include "jet/table.h"

#include <string>
#include <vector>

// The independent readers the tests compare with: mdbtools' command-line tools and npm's
// mdb-reader (through tests/js/dump-json.js).
namespace korvane::testsupport {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program (looked up on PATH) without a shell, its standard input /dev/null, and collects
// its output.
CommandResult runCommand(const std::vector<std::string> &argv);

// Empty when node and tests/js/node_modules/mdb-reader are there, else why not (for GTEST_SKIP).
std::string mdbReaderMissing();

// Every table (or the ones named) as mdb-reader reads it, rows in the order it returns them.
// Value kinds follow the column types mdb-reader reports: byte/integer/long as int64, single and
// double as double, currency as core::Currency, numeric as Decimal, datetime as DateTime (to the
// millisecond), text and memo as UTF-8, binary and OLE as Bytes. Table::storedRowCount() is
// mdb-reader's rowCount. Throws std::runtime_error naming the reader's error.
jet::Database readWithMdbReader(const std::string &path,
                                const std::vector<std::string> &tables = {});

} // namespace korvane::testsupport
