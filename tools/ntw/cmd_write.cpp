/*
 * Turns a folder of CSV files into one Jet database. cmdWrite lists and sorts the files, creates
 * the JetWriter, sends one file after another through writeTable and then calls finish, which has
 * to come last. writeTable holds a whole file in memory: it builds the schema from the first line,
 * converts the cells, and only then adds the table and its rows. Faults traced to a CSV file
 * become InputError, while those from creating or finishing the output become OutputError.
 */
#include "commands.h"
#include "jet/csv.h"
#include "jet/jetwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace korvane::ntw {

namespace fs = std::filesystem;
using namespace korvane::jet;

const char writeUsage[] =
    "usage: korvane-ntw write [--format jet4|jet3] --from DIR --out FILE\n"
    "Writes every DIR/NAME.csv as the table NAME (STAT, advice, IDname and Version first).\n"
    "  --from DIR   the folder of CSV files\n"
    "  --out FILE   the file to write; it appears only when it is complete, and only a\n"
    "               regular file is replaced\n"
    "  --format F   jet4 (the default) or jet3\n"
    "The first line names the fields, each optionally as NAME:TYPE, TYPE one of yesno byte\n"
    "integer long currency single double datetime text(N) memo ole decimal(P,S) (text and\n"
    "decimal also bare); RFC 4180 quoting; an empty cell is null, a quoted \"\" the empty text; "
    "dates\n"
    "YYYY-MM-DD[ HH:MM:SS]; true/false; '.' as the decimal point; ole bytes as 0x and two hex\n"
    "digits a byte. An empty line is a row of a one-field table whose value is missing, and an\n"
    "error anywhere else.\n";

namespace {

// Storage of the network tables' fields when the header does not say "name:type".
ColumnType defaultType(const std::string &table, const std::string &field)
{
    // Table and field names are compared without regard to case, so stat.csv gets the same types
    // as STAT.csv.
    auto is = [](const std::string &a, const char *b) { return equalsIgnoreCase(a, b); };
    if (is(table, "STAT")) {
        if (is(field, "id"))
            return ColumnType::Int32;
        if (is(field, "Date"))
            return ColumnType::DateTime;
        if (is(field, "Sign"))
            return ColumnType::Text;
        for (const char *f : {"Close", "DailyProfit", "NetProfit", "TotalProfit", "TotalLoss",
                              "TotalDeal", "ProfitPct", "HitRatio", "PosTrdRatio", "DealRatio",
                              "MaxProfit", "MaxLoss", "AvgProfit", "AvgLoss"})
            if (is(field, f))
                return ColumnType::Double;
    } else if (is(table, "advice")) {
        if (is(field, "id") || is(field, "sortnr"))
            return ColumnType::Int32;
    } else if (is(table, "IDname")) {
        if (is(field, "ID"))
            return ColumnType::Int32;
        if (is(field, "NewTraining"))
            return ColumnType::Bool;
        if (is(field, "NewTrainDate"))
            return ColumnType::DateTime;
    }
    // Reached by the fields of Version, of tables not named above, and by unlisted fields of the
    // known tables.
    return ColumnType::Text;
}

// Sort key that puts the network tables first in a fixed order. Other names share rank 4, and the
// caller then orders those by file name.
int tableRank(const std::string &name)
{
    const char *order[] = {"STAT", "advice", "IDname", "Version"};
    for (int i = 0; i < 4; ++i)
        if (equalsIgnoreCase(name, order[i]))
            return i;
    return 4;
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError("cannot read " + path.string() + ": " + tools::errorText(errno));
    std::ostringstream s;
    // An empty file inserts no characters, which sets the fail state of s but not of in; the
    // result is then an empty string, and writeTable reports the missing header.
    s << in.rdbuf();
    if (in.bad())
        throw InputError("cannot read " + path.string() + ": " + tools::errorText(errno));
    return s.str();
}

// An empty line is a record of one null cell.
bool isEmptyLine(const CsvRecord &record)
{
    return record.cells.size() == 1 && record.cells[0].isNull();
}

// Reads one CSV file and appends it to the writer as a table named after the file. Every fault of
// the file is an InputError naming the file and, where there is one, the line.
void writeTable(JetWriter &writer, JetVersion version, const fs::path &file)
{
    const std::string where = file.string();
    const auto at = [&where](std::size_t line) {
        return where + ":" + std::to_string(line) + ": ";
    };
    const std::string name = file.stem().string();
    std::vector<CsvRecord> records;
    try {
        records = parseCsv(readFile(file));
    } catch (const CsvError &e) {
        throw InputError(at(e.line()) + e.message());
    }
    if (records.empty())
        throw InputError(where + ": empty file: the first line must name the fields");
    // A blank first line parses as one null cell, so the check for no records above does not catch
    // it.
    if (isEmptyLine(records[0]))
        throw InputError(at(records[0].line) + "empty line: the first line must name the fields");

    TableSchema schema;
    schema.name = name;
    for (const CsvCell &cell : records[0].cells) {
        ColumnDef def;
        def.name = cell.text;
        // The last colon separates the type, so "a:b:long" is the field "a:b" of type long. A name
        // that contains a colon therefore has to state its type.
        const auto colon = def.name.rfind(':');
        if (colon != std::string::npos) {
            try {
                // The type is read through a view into def.name, so the name may be cut at the
                // colon only after this call.
                parseColumnTypeSpec(std::string_view(def.name).substr(colon + 1), version, def);
            } catch (const std::invalid_argument &e) {
                throw InputError(at(records[0].line) + e.what());
            }
            def.name.resize(colon);
        } else {
            def.type = defaultType(name, def.name);
        }
        // Tested after the type is cut off, so ":long" is refused as well as an empty cell.
        if (def.name.empty())
            throw InputError(at(records[0].line) + "a field has no name");
        schema.columns.push_back(def);
    }
    if (equalsIgnoreCase(name, "IDname")) {
        bool found = false;
        for (std::size_t i = 0; i < schema.columns.size(); ++i)
            if (equalsIgnoreCase(schema.columns[i].name, "ID")) {
                // The key is given by column position, so ID may stand anywhere in the header.
                schema.indexes.push_back(IndexDef{"IDIDX", {static_cast<int>(i)}, {true}});
                found = true;
            }
        if (!found)
            throw InputError(where + ": no field ID, the key of index IDIDX");
    }

    // Values, checked cell by cell so that every fault names its line. An empty line is a row
    // only where a row has one field (its value then missing); elsewhere it is a fault, since
    // skipping it could drop a row the file meant to hold.
    const std::size_t n = schema.columns.size();
    std::vector<std::vector<Value>> rows;
    std::vector<std::size_t> lines; // for the writer's errors
    // There is at least the header record here, so the subtraction cannot wrap.
    rows.reserve(records.size() - 1);
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord &rec = records[r];
        // Comes before the count check to give a blank line its own message. With n == 1 the blank
        // line has the right number of cells and becomes a row holding null.
        if (n > 1 && isEmptyLine(rec))
            throw InputError(at(rec.line) + "empty line: the header has " + std::to_string(n) +
                             " fields");
        if (rec.cells.size() != n)
            throw InputError(at(rec.line) + std::to_string(rec.cells.size()) +
                             " fields, the header has " + std::to_string(n));
        std::vector<Value> row(n);
        for (std::size_t c = 0; c < n; ++c) {
            try {
                row[c] = parseCsvValue(rec.cells[c], schema.columns[c].type);
            } catch (const std::invalid_argument &e) {
                throw InputError(at(rec.line) + "field " + schema.columns[c].name + ": " +
                                 e.what());
            }
        }
        rows.push_back(std::move(row));
        // Kept in step with rows: lines[r] is where rows[r] began. It can't be worked out from r,
        // because a quoted cell may span several lines.
        lines.push_back(rec.line);
    }
    // The cells now live on as values in rows, so their text is released before the writer starts
    // work on the table.
    records.resize(1);
    records.shrink_to_fit();

    // A decimal column of no stated scale keeps every value exactly: its scale is the largest
    // one found.
    for (std::size_t c = 0; c < n; ++c) {
        ColumnDef &def = schema.columns[c];
        // Precision 0 marks a decimal whose header gave no precision and scale. This has to be
        // settled before addTable, which takes the schema away.
        if (def.type != ColumnType::Numeric || def.precision != 0)
            continue;
        def.scale = 0;
        // Nulls hold no Decimal and are passed over. Values with scales 1, 3 and 2 give the column
        // scale 3; a column of nulls keeps 0.
        for (const auto &row : rows)
            if (const auto *d = std::get_if<Decimal>(&row[c]))
                def.scale = std::max(def.scale, d->scale);
        def.precision = 28;
    }

    std::size_t table = 0;
    try {
        // The schema is moved from here on; use n, rows and the returned table index instead. A
        // refusal at this point concerns names or types from the CSV file, hence InputError.
        table = writer.addTable(std::move(schema));
    } catch (const WriteError &e) {
        throw InputError(where + ": " + e.what());
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        try {
            writer.appendRow(table, rows[r]);
        } catch (const WriteError &e) {
            // rows[r] came from the file, so a value the writer refuses is reported at its own
            // line.
            throw InputError(at(lines[r]) + e.what());
        }
    }
}

} // namespace

int cmdWrite(const std::vector<std::string> &argList, tools::CheckedOutput &out)
{
    const ParsedArguments args = parseArguments(argList, {"--from", "--out", "--format"});
    if (!args.operands.empty())
        throw UsageError("unexpected argument " + args.operands.front());
    const std::string *fromOption = args.option("--from");
    const std::string *outOption = args.option("--out");
    // An option given with an empty value counts as missing.
    if (fromOption == nullptr || fromOption->empty() || outOption == nullptr || outOption->empty())
        throw UsageError("--from DIR and --out FILE are required");
    const std::string &from = *fromOption;
    const std::string &outPath = *outOption;
    const JetVersion version = formatOption(args);
    std::error_code ec;
    if (!fs::is_directory(from, ec))
        throw InputError(from + (fs::exists(from, ec) ? " is not a folder" : " does not exist"));

    std::vector<fs::path> files;
    // The error_code forms do not throw: a failure ends the loop and is reported once below,
    // before a partial list of files could be used. Subfolders are not entered.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && equalsIgnoreCase(ext, ".csv"))
            files.push_back(it->path());
    }
    if (ec)
        throw InputError("cannot read the folder " + from + ": " + ec.message());
    if (files.empty())
        throw InputError("no .csv file in " + from);
    // Directory order is unspecified, so sorting makes the table order repeatable: Version.csv
    // (rank 3) comes before Abc.csv (rank 4), and files of equal rank go by name.
    std::sort(files.begin(), files.end(), [](const fs::path &a, const fs::path &b) {
        const int ra = tableRank(a.stem().string()), rb = tableRank(b.stem().string());
        return ra != rb ? ra < rb : a.filename() < b.filename();
    });

    std::unique_ptr<JetWriter> writer;
    try {
        // Starts without tables, since writeTable adds each one once its schema is known. Created
        // after the checks on the folder, so a missing or empty one never gets as far as the
        // output.
        writer = std::make_unique<JetWriter>(outPath, version, std::vector<TableSchema>{});
    } catch (const WriteError &e) {
        throw OutputError(e.what());
    }
    // An InputError from here skips finish; the writer is then destroyed with its output not
    // completed.
    for (const fs::path &f : files)
        writeTable(*writer, version, f);
    try {
        writer->finish();
    } catch (const WriteError &e) {
        throw OutputError(e.what());
    }
    out.write("wrote " + outPath + ": " + std::to_string(files.size()) + " tables\n");
    return tools::exitOk;
}

} // namespace korvane::ntw
