#include "commands.h"
#include "jet/csv.h"
#include "jet/reader.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace korvane::jet;

std::string cell(const Value &v, ColumnType type)
{
    // A single is printed in its own shortest form, not in that of the double it widens to
    // (0.15, not 0.15000000596046448); it reads back to the same single.
    if (type == ColumnType::Float) {
        if (const auto *d = std::get_if<double>(&v)) {
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(*d));
            return std::string(buf, r.ptr);
        }
    }
    // Currency always with its four decimals, as Jet keeps it.
    if (const auto *money = std::get_if<korvane::core::Currency>(&v))
        return Decimal{money->raw(), 4}.toString();
    return csvValue(v);
}

} // namespace

int cmdDump(const std::vector<std::string> &args)
{
    if (args.empty() || args.size() > 2) {
        std::fputs("usage: korvane-ntw dump FILE [TABLE]\n", stderr);
        return 2;
    }
    ReadOptions options;
    if (args.size() == 2)
        options.tables = {args[1]};
    const Database db = readDatabase(args[0], options);

    std::string out;
    if (args.size() == 1) {
        for (const Table &t : db.tables)
            out += t.name() + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    const Table &t = *db.table(args[1]);
    std::vector<std::string> fields;
    for (const ColumnDef &c : t.columns())
        fields.push_back(csvField(c.name));
    out += csvRecordText(fields) + "\n";
    for (std::size_t r = 0; r < t.rowCount(); ++r) {
        for (std::size_t c = 0; c < t.columnCount(); ++c)
            fields[c] = cell(t.value(r, c), t.columns()[c].type);
        out += csvRecordText(fields);
        out.push_back('\n');
        if (out.size() > (std::size_t{1} << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
