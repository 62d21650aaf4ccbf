/*
 * Predicts what two outside readers, mdb-reader and mdb-export, give back for a table, and lists
 * where their real output differs. Each comparison asks its own prediction function for the
 * expected form of a cell, so the reader's known losses (single precision, linear dates, empty
 * text as null) are applied to the expected side and not reported. Names and counts are checked
 * before the cells, because the cell loops index by them. Differences collect as text in one
 * vector, capped by note(); an empty vector means that nothing differed.
 */
#include "readback.h"

#include "jet/csv.h"
#include "tests/support/externalreaders.h"

#include <cmath>
#include <cstdio>

namespace korvane::writertest {

using jet::ColumnType;
using jet::Value;

namespace {

// Text is quoted here so that the word null as text looks different from a null. For other kinds
// the number in parentheses is the index of the variant's alternative, which separates two values
// that print alike but are held as different kinds.
std::string describe(const Value &v)
{
    if (jet::isNull(v))
        return "null";
    if (std::holds_alternative<std::string>(v))
        return "\"" + std::get<std::string>(v) + "\"";
    return jet::csvValue(v) + " (" + std::to_string(v.index()) + ")";
}

// Keeps the first ten differences, then adds one closing line at size ten. From size eleven on
// nothing is added, so a table that is wrong in every cell still gives a short list.
void note(std::vector<std::string> &out, const std::string &what)
{
    if (out.size() < 10)
        out.push_back(what);
    else if (out.size() == 10)
        out.push_back("... more differences");
}

// Strips trailing decimal zeros so that equal numbers with different scales compare equal: 150
// with scale 2 becomes 15 with scale 1. Zeros before the decimal point stay, and the scale test
// also ends the loop for zero, which would otherwise divide by ten forever.
jet::Decimal normalized(jet::Decimal d)
{
    while (d.scale > 0 && d.unscaled % 10 == 0) {
        d.unscaled /= 10;
        --d.scale;
    }
    return d;
}

// mdbtools reads Jet 4 text as UCS-2: each half of a surrogate pair becomes '?'.
std::string asUcs2(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Lead bytes F0 to F7 start a four-byte UTF-8 sequence, a character beyond U+FFFF that
        // UCS-2 holds as two halves. The three following bytes are skipped here and the lead byte
        // by the loop itself; shorter sequences are copied unchanged.
        if ((static_cast<unsigned char>(s[i]) & 0xF8) == 0xF0) {
            out += "??";
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

Value expectedFromMdbReader(const Value &written, ColumnType type)
{
    if (jet::isNull(written)) {
        // A yes/no column has no null, so a missing value is expected back as false.
        if (type == ColumnType::Bool)
            return false;
        return written;
    }
    switch (type) {
    case ColumnType::Float:
        // A single keeps about seven digits: 0.1 comes back as the double 0.10000000149..., not as
        // 0.1, so the expected value takes the same detour through float.
        return static_cast<double>(static_cast<float>(std::get<double>(written)));
    case ColumnType::DateTime: {
        // mdb-reader: Math.round((stored - 25569) * 86400000) ms from 1970, i.e. linear in the
        // stored double, which is wrong for a time of day before 1899-12-30.
        const double stored = std::get<jet::DateTime>(written).toJetDouble();
        // 1899-12-29 06:00 is stored as -1.25; read linearly that is 30 hours before 1899-12-30,
        // so 1899-12-28 18:00 is expected.
        return jet::DateTime{std::llround(stored * 86400000.0)};
    }
    default:
        return written;
    }
}

std::vector<std::string> compareWithMdbReader(const jet::Table &expected, const jet::Table &got,
                                              jet::JetVersion)
{
    std::vector<std::string> diffs;
    const std::string t = expected.name();
    if (got.name() != expected.name())
        note(diffs, "table name " + got.name() + " instead of " + t);
    if (got.columnCount() != expected.columnCount()) {
        note(diffs, t + ": " + std::to_string(got.columnCount()) + " columns instead of " +
                        std::to_string(expected.columnCount()));
        // The cell loop below indexes both tables by the same column number, so it cannot run when
        // the counts differ.
        return diffs;
    }
    for (std::size_t c = 0; c < expected.columnCount(); ++c) {
        if (got.columns()[c].name != expected.columns()[c].name)
            note(diffs, t + ": column " + got.columns()[c].name + " instead of " +
                            expected.columns()[c].name);
        if (got.columns()[c].type != expected.columns()[c].type)
            note(diffs, t + "." + expected.columns()[c].name + ": type " +
                            jet::columnTypeName(got.columns()[c].type) + " instead of " +
                            jet::columnTypeName(expected.columns()[c].type));
    }
    if (got.rowCount() != expected.rowCount())
        note(diffs, t + ": " + std::to_string(got.rowCount()) + " rows instead of " +
                        std::to_string(expected.rowCount()));
    // The stored count is compared on its own, so a wrong one is reported even when the number of
    // rows read is right.
    if (got.storedRowCount() != static_cast<std::int64_t>(expected.rowCount()))
        note(diffs, t + ": stored row count " + std::to_string(got.storedRowCount()));
    // With differing row counts the rows that both tables have are still compared.
    const std::size_t rows = std::min(got.rowCount(), expected.rowCount());
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < expected.columnCount(); ++c) {
            const Value want =
                expectedFromMdbReader(expected.value(r, c), expected.columns()[c].type);
            const Value have = got.value(r, c);
            // Variants are equal only if they hold the same alternative, so an integer 1 does not
            // match a double 1.0, nor a null an empty text.
            bool same = want == have;
            // mdb-reader prints a decimal with all the column's decimals.
            if (!same && std::holds_alternative<jet::Decimal>(want) &&
                std::holds_alternative<jet::Decimal>(have))
                same = normalized(std::get<jet::Decimal>(want)) ==
                       normalized(std::get<jet::Decimal>(have));
            // -0.0 == 0.0 compares equal; the sign must survive too.
            if (same && std::holds_alternative<double>(want))
                same = std::signbit(std::get<double>(want)) == std::signbit(std::get<double>(have));
            if (!same)
                note(diffs, t + " row " + std::to_string(r + 1) + " " + expected.columns()[c].name +
                                ": " + describe(have) + " instead of " + describe(want));
        }
    return diffs;
}

std::optional<std::string> expectedFromMdbExport(const Value &written, ColumnType type, int scale)
{
    char buf[64];
    if (jet::isNull(written))
        return type == ColumnType::Bool ? std::optional<std::string>("0") : std::nullopt;
    // std::get throws std::bad_variant_access if the value is not of the kind its column type
    // calls for, so expected must be a consistent table.
    switch (type) {
    case ColumnType::Bool:
        return std::get<bool>(written) ? "1" : "0";
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32:
        return std::to_string(std::get<std::int64_t>(written));
    case ColumnType::Float:
        std::snprintf(buf, sizeof buf, "%.7g",
                      static_cast<double>(static_cast<float>(std::get<double>(written))));
        return buf;
    case ColumnType::Double:
        // Sixteen digits do not tell all doubles apart: 0.1 + 0.2 prints as 0.3. The exact value
        // is checked only through mdb-reader.
        std::snprintf(buf, sizeof buf, "%.16g", std::get<double>(written));
        return buf;
    case ColumnType::Money: {
        const std::int64_t raw = std::get<core::Currency>(written).raw();
        // raw() counts ten-thousandths, so 12345000 with scale 4 stands for 1234.5000.
        return jet::Decimal{raw, 4}.toString();
    }
    case ColumnType::Numeric: {
        // Printed with all the column's decimals.
        jet::Decimal d = std::get<jet::Decimal>(written);
        // Raising the scale step by step keeps the value: 15 with scale 1 in a column of scale 4
        // becomes 15000 with scale 4, that is 1.5000.
        while (d.scale < scale) {
            d.unscaled *= 10;
            ++d.scale;
        }
        return d.toString();
    }
    case ColumnType::DateTime: {
        // mdbtools prints only 0 <= stored <= 1,000,000 as a date.
        const jet::DateTime d = std::get<jet::DateTime>(written);
        const double stored = d.toJetDouble();
        // All dates before 1899-12-30 give this one text, so here they cannot be told from each
        // other.
        if (stored < 0 || stored > 1e6)
            return "1900-01-00 00:00:00";
        const auto c = d.toCivil();
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                      c.hour, c.minute, c.second);
        return buf;
    }
    case ColumnType::Text:
    case ColumnType::Memo: {
        const std::string &s = std::get<std::string>(written);
        if (s.empty())
            return std::nullopt; // mdb-export cannot tell "" from null
        return asUcs2(s);
    }
    case ColumnType::Ole: {
        // With -b hex: upper-case digits; no bytes at all is an empty field, not NULL.
        const jet::Bytes &bytes = std::get<jet::Bytes>(written);
        std::string hex;
        for (std::uint8_t b : bytes) {
            std::snprintf(buf, sizeof buf, "%02X", b);
            hex += buf;
        }
        return hex;
    }
    default:
        return std::nullopt;
    }
}

std::vector<std::string> compareWithMdbExport(const std::string &path, const jet::Table &expected)
{
    std::vector<std::string> diffs;
    // Both date options get the same pattern, so it does not matter which one applies to a cell.
    // The pattern, the NULL marker and the hex mode must stay in step with expectedFromMdbExport.
    const auto r =
        testsupport::runCommand({"mdb-export", "-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S",
                                 "-0", "NULL", "-b", "hex", path, expected.name()});
    // Output on stderr alone is reported but the table is still compared; only a failing exit code
    // ends the check.
    if (r.exitCode != 0 || !r.err.empty()) {
        note(diffs, "mdb-export " + expected.name() + " exit " + std::to_string(r.exitCode) +
                        ", stderr: " + r.err.substr(0, 500));
        if (r.exitCode != 0)
            return diffs;
    }
    std::vector<jet::CsvRecord> records;
    try {
        records = jet::parseCsv(r.out);
    } catch (const std::exception &e) {
        note(diffs, std::string("mdb-export output is not CSV: ") + e.what());
        return diffs;
    }
    const std::string t = expected.name();
    if (records.size() != expected.rowCount() + 1) {
        note(diffs, t + ": mdb-export gave " + std::to_string(records.size()) + " lines for " +
                        std::to_string(expected.rowCount()) + " rows");
        // An empty result always lands in this branch, since at least the header record is
        // expected. Without the return, records[0] would not exist and records.size() - 1 would
        // wrap around.
        if (records.empty())
            return diffs;
    }
    for (std::size_t c = 0; c < expected.columnCount(); ++c)
        if (c >= records[0].cells.size() || records[0].cells[c].text != expected.columns()[c].name)
            note(diffs, t + ": header field " + std::to_string(c) + " differs");
    const std::size_t rows = std::min(records.size() - 1, expected.rowCount());
    for (std::size_t row = 0; row < rows; ++row) {
        const auto &cells = records[row + 1].cells;
        if (cells.size() != expected.columnCount()) {
            note(diffs, t + " row " + std::to_string(row + 1) + ": " +
                            std::to_string(cells.size()) + " fields");
            // Only this row is skipped; later rows with the right number of fields are still
            // compared.
            continue;
        }
        for (std::size_t c = 0; c < expected.columnCount(); ++c) {
            const auto want = expectedFromMdbExport(
                expected.value(row, c), expected.columns()[c].type, expected.columns()[c].scale);
            const jet::CsvCell &cell = cells[c];
            // Only the bare word is the null marker; a text cell that really contains NULL arrives
            // in quotes.
            const bool isNull = !cell.quoted && cell.text == "NULL";
            const bool same = want ? (!isNull && cell.text == *want) : isNull;
            if (!same)
                note(diffs, t + " row " + std::to_string(row + 1) + " " +
                                expected.columns()[c].name + ": mdb-export \"" + cell.text +
                                "\" instead of " + (want ? "\"" + *want + "\"" : "NULL"));
        }
    }
    return diffs;
}

} // namespace korvane::writertest
