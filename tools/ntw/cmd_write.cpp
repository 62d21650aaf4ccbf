#include "commands.h"
#include "jet/csv.h"
#include "jet/jetwriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace korvane::jet;

namespace {

// Storage of the network tables' fields when the header does not say "name:type".
ColumnType defaultType(const std::string &table, const std::string &field)
{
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
    return ColumnType::Text;
}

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
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads one CSV file and appends it to the writer as a table named after the file.
void writeTable(JetWriter &writer, JetVersion version, const fs::path &file)
{
    const std::string where = file.string();
    const std::string name = file.stem().string();
    std::vector<CsvRecord> records;
    try {
        records = parseCsv(readFile(file));
    } catch (const CsvError &e) {
        throw std::runtime_error(where + ":" + std::to_string(e.line()) + ": " + e.what());
    }
    if (records.empty())
        throw std::runtime_error(where + ": empty file: the first line must name the fields");

    TableSchema schema;
    schema.name = name;
    for (const CsvCell &cell : records[0].cells) {
        std::string field = cell.text;
        ColumnType type;
        const auto colon = field.rfind(':');
        if (colon != std::string::npos) {
            const auto t = columnTypeFromName(field.substr(colon + 1));
            if (!t)
                throw std::runtime_error(where + ":" + std::to_string(records[0].line) +
                                         ": unknown type \"" + field.substr(colon + 1) +
                                         "\" (yesno byte integer long currency single double "
                                         "datetime text decimal)");
            type = *t;
            field.resize(colon);
        } else {
            type = defaultType(name, field);
        }
        if (field.empty())
            throw std::runtime_error(where + ":" + std::to_string(records[0].line) +
                                     ": a field has no name");
        ColumnDef def{field, type};
        if (type == ColumnType::Text)
            def.size = version == JetVersion::Jet4 ? 510 : 255;
        schema.columns.push_back(def);
    }
    if (equalsIgnoreCase(name, "IDname")) {
        bool found = false;
        for (std::size_t i = 0; i < schema.columns.size(); ++i)
            if (equalsIgnoreCase(schema.columns[i].name, "ID")) {
                schema.indexes.push_back(IndexDef{"IDIDX", {static_cast<int>(i)}, {true}});
                found = true;
            }
        if (!found)
            throw std::runtime_error(where + ": no field ID, the key of index IDIDX");
    }

    // Values, checked cell by cell so that every fault names its line.
    const std::size_t n = schema.columns.size();
    std::vector<std::vector<Value>> rows;
    std::vector<std::size_t> lines; // for the writer's errors
    rows.reserve(records.size() - 1);
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord &rec = records[r];
        if (rec.cells.size() != n)
            throw std::runtime_error(where + ":" + std::to_string(rec.line) + ": " +
                                     std::to_string(rec.cells.size()) + " fields, the header has " +
                                     std::to_string(n));
        std::vector<Value> row(n);
        for (std::size_t c = 0; c < n; ++c) {
            try {
                row[c] = parseCsvValue(rec.cells[c], schema.columns[c].type);
            } catch (const std::invalid_argument &e) {
                throw std::runtime_error(where + ":" + std::to_string(rec.line) + ": field " +
                                         schema.columns[c].name + ": " + e.what());
            }
        }
        rows.push_back(std::move(row));
        lines.push_back(rec.line);
    }
    records.resize(1);
    records.shrink_to_fit();

    // A decimal column keeps every value exactly: its scale is the largest one found.
    for (std::size_t c = 0; c < n; ++c) {
        ColumnDef &def = schema.columns[c];
        if (def.type != ColumnType::Numeric)
            continue;
        def.scale = 0;
        for (const auto &row : rows)
            if (const auto *d = std::get_if<Decimal>(&row[c]))
                def.scale = std::max(def.scale, d->scale);
        def.precision = 28;
    }

    std::size_t table = 0;
    try {
        table = writer.addTable(std::move(schema));
    } catch (const WriteError &e) {
        throw std::runtime_error(where + ": " + e.what());
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        try {
            writer.appendRow(table, rows[r]);
        } catch (const WriteError &e) {
            throw std::runtime_error(where + ":" + std::to_string(lines[r]) + ": " + e.what());
        }
    }
}

} // namespace

int cmdWrite(const std::vector<std::string> &args)
{
    std::string from, out;
    JetVersion version = JetVersion::Jet4;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (i + 1 >= args.size())
            throw std::invalid_argument("write: " + a + " needs a value (or is unknown)");
        const std::string &v = args[++i];
        if (a == "--from") {
            from = v;
        } else if (a == "--out") {
            out = v;
        } else if (a == "--format") {
            if (v == "jet4")
                version = JetVersion::Jet4;
            else if (v == "jet3")
                version = JetVersion::Jet3;
            else
                throw std::invalid_argument("write: --format must be jet4 or jet3, not " + v);
        } else {
            throw std::invalid_argument("write: unknown option " + a);
        }
    }
    if (from.empty() || out.empty())
        throw std::invalid_argument("write: --from DIR and --out FILE are required");
    if (!fs::is_directory(from))
        throw std::invalid_argument("write: " + from + " is not a folder");

    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(from)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && equalsIgnoreCase(ext, ".csv"))
            files.push_back(entry.path());
    }
    if (files.empty())
        throw std::invalid_argument("write: no .csv file in " + from);
    std::sort(files.begin(), files.end(), [](const fs::path &a, const fs::path &b) {
        const int ra = tableRank(a.stem().string()), rb = tableRank(b.stem().string());
        return ra != rb ? ra < rb : a.filename() < b.filename();
    });

    JetWriter writer(out, version, {});
    for (const fs::path &f : files)
        writeTable(writer, version, f);
    writer.finish();
    std::printf("wrote %s: %zu tables\n", out.c_str(), files.size());
    return 0;
}
