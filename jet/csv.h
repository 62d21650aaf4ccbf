#pragma once

#include "jet/table.h"
#include "jet/value.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// RFC 4180 CSV as used by korvane-ntw: an empty cell is a null, a quoted empty cell ("") is the
// empty text; dates are ISO "YYYY-MM-DD" with an optional " HH:MM:SS[.mmm]"; yes/no is true/false;
// numbers use '.' and no thousands separators; bytes (OLE) are 0x and two hex digits a byte ("0x"
// alone holds none).
namespace korvane::jet {

class CsvError : public std::runtime_error {
public:
    CsvError(const std::string &message, std::size_t line)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), m_line(line),
          m_message(message)
    {
    }
    std::size_t line() const { return m_line; }
    // What is wrong, without the line (for callers that name file and line themselves).
    const std::string &message() const { return m_message; }

private:
    std::size_t m_line;
    std::string m_message;
};

struct CsvCell {
    std::string text;
    bool quoted = false;
    // Null when the cell is empty and unquoted.
    bool isNull() const { return text.empty() && !quoted; }
};

struct CsvRecord {
    std::vector<CsvCell> cells;
    std::size_t line = 0; // 1-based line where the record starts
};

// Splits CSV text into records. Accepts CRLF and LF line ends, a UTF-8 byte order mark at the
// start, and quoted fields spanning lines. An empty line is a record of one null cell (a row of a
// one-column table whose cell has no value); the line end of the last line is optional. Throws
// CsvError.
std::vector<CsvRecord> parseCsv(std::string_view data);

// One field, quoted when it holds a comma, a quote, CR or LF, or when it is empty (so that the
// empty text stays distinct from a null, which is written as nothing at all).
std::string csvField(std::string_view text);

// A value as a CSV field (no line end). Null gives an empty field; text is quoted as needed;
// doubles in the shortest form that reads back exactly; currency and decimal exactly; binary and
// OLE data as 0x and lower-case hex.
std::string csvValue(const Value &value);

// A cell of a column of the given type as korvane-ntw dump writes it: as csvValue, but a single in
// its own shortest form (0.15, not the 0.15000000596046448 of the double it widens to) and
// currency always with its four decimals, as Jet keeps it. Reads back to the same value.
std::string csvCell(const Value &value, ColumnType type);
// The same appended to out, without a string of its own for the numeric kinds.
void appendCsvCell(std::string &out, const Value &value, ColumnType type);

// A value as machine text, the same in every locale and for every output: text as it is, dates
// ISO as csvValue writes them, numbers in their shortest exact form, currency with its four
// decimals, yes/no as true/false; "" for null.
std::string machineText(const Value &value);

// Fields joined by commas, without the line end.
std::string csvRecordText(const std::vector<std::string> &fields);

// Column types as spelt in a "name:type" header: yesno byte integer long currency single
// double datetime text memo ole decimal.
std::optional<ColumnType> columnTypeFromName(std::string_view name);

// A column's type as a "name:type" header spells it, with what the type needs to be written
// again as it is: "text(10)" (the length in characters), "decimal(18,4)" (precision and scale),
// else the bare name ("currency"). A text's size is read in the units of version.
std::string columnTypeSpec(const ColumnDef &column, JetVersion version);

// The other way round: column.type, and for "text(n)" column.size in the units of version, for
// "decimal(p,s)" column.precision and column.scale. A bare "text" or "decimal" leaves them 0.
// Throws std::invalid_argument naming what is wrong.
void parseColumnTypeSpec(std::string_view spec, JetVersion version, ColumnDef &column);

// Parses one cell for a column of the given type. Null (empty unquoted cell) gives null for
// every type. Throws std::invalid_argument with a message naming the bad text.
Value parseCsvValue(const CsvCell &cell, ColumnType type);

// "YYYY-MM-DD" with an optional " HH:MM:SS" (or 'T' as separator) and ".mmm".
std::optional<DateTime> parseIsoDateTime(std::string_view text);

} // namespace korvane::jet
