/*
 * Prints a Jet file's table names, or one table as CSV whose header carries the column types. Both
 * ways go through read, which turns a ReadError into an InputError naming the file as the cause. A
 * listing asks for no rows, while a dump asks for the one table and sends its text out in blocks.
 */
#include "commands.h"
#include "jet/csv.h"
#include "jet/reader.h"

#include <string>
#include <vector>

namespace korvane::ntw {

using namespace korvane::jet;

const char dumpUsage[] =
    "usage: korvane-ntw dump FILE [TABLE]\n"
    "Reads any Jet 3 or Jet 4 file through the program's own reader.\n"
    "  FILE          lists its tables, one a line (no rows are read)\n"
    "  FILE TABLE    prints the table as CSV in the form korvane-ntw write reads: the header\n"
    "                says each field's type (Sign:text(10), Close:currency), so that dump and\n"
    "                write give the same table again\n";

namespace {

Database read(const std::string &path, ReadOptions options)
{
    try {
        return readDatabase(path, options);
    } catch (const ReaderUnavailable &) {
        throw; // the installation's fault, not the file's
    } catch (const ReadError &e) {
        throw InputError(e.what());
    }
}

std::string tableList(const Database &db, const char *separator)
{
    std::string list;
    for (const Table &t : db.tables)
        list += (list.empty() ? "" : separator) + t.name();
    return list;
}

} // namespace

int cmdDump(const std::vector<std::string> &argList, tools::CheckedOutput &out)
{
    const ParsedArguments args = parseArguments(argList, {});
    if (args.operands.empty() || args.operands.size() > 2)
        throw UsageError(args.operands.empty() ? "name a FILE" : "too many arguments");
    const std::string &path = args.operands[0];

    ReadOptions listing;
    listing.rows = false;
    if (args.operands.size() == 1) {
        const Database db = read(path, listing);
        // A file without tables prints nothing, not an empty line.
        out.write(tableList(db, "\n") + (db.tables.empty() ? "" : "\n"));
        return tools::exitOk;
    }

    const std::string &name = args.operands[1];
    ReadOptions options;
    options.tables = {name};
    // A missing table then comes back as a null pointer below instead of failing the read. That
    // lets the message name the tables there are, found by a second read without rows.
    options.requireTables = false;
    const Database db = read(path, options);
    const Table *table = db.table(name);
    if (table == nullptr)
        throw UsageError("no table " + name + " in " + path +
                         " (its tables: " + tableList(read(path, listing), ", ") + ")");
    const Table &t = *table;

    std::vector<std::string> fields;
    for (const ColumnDef &c : t.columns())
        fields.push_back(csvField(c.name + ":" + columnTypeSpec(c, db.version)));
    std::string text = csvRecordText(fields) + "\n";
    for (std::size_t r = 0; r < t.rowCount(); ++r) {
        // The header left one entry for each column in fields, so the vector is reused and each
        // cell overwrites the one of the row before.
        for (std::size_t c = 0; c < t.columnCount(); ++c)
            fields[c] = csvCell(t.value(r, c), t.columns()[c].type);
        text += csvRecordText(fields);
        text.push_back('\n');
        // Writing whenever more than 1 MiB has gathered bounds the text held in memory. It also
        // ends a long dump early once the output fails.
        if (text.size() > (std::size_t{1} << 20)) {
            if (!out.write(text))
                return tools::exitOutputFailed;
            text.clear();
        }
    }
    out.write(text);
    return tools::exitOk;
}

} // namespace korvane::ntw
