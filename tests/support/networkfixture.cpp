/*
 * Builds the tables of a small network file from a fixture's settings and can write them to disk.
 * For each table, networkTables fills a Draft with full-width rows, from the fixture or from
 * defaults, and finish turns it into a jet::Table by applying storage types, omissions and renames
 * in that order. Values pass through coerceValue on the way, so a cell that does not fit its
 * column's type throws instead of landing in the file in another form.
 */
#include "tests/support/networkfixture.h"

#include "jet/csv.h"
#include "tools/ntw/demo/demonetwork.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace korvane::testsupport {

using jet::ColumnType;
using jet::Value;

jet::DateTime day(int year, int month, int dayOfMonth, int hour, int minute, int second)
{
    return jet::DateTime::fromCivil(year, month, dayOfMonth, hour, minute, second);
}

// Nulls pass for any type. Conversions are accepted where listed; the rest throw
// std::invalid_argument naming the value and the column type.
Value coerceValue(const Value &v, ColumnType type)
{
    if (jet::isNull(v))
        return v;
    const auto number = jet::toNumber(v);
    // Returns the exception rather than throwing it, so that each branch visibly ends in a throw.
    auto fail = [&]() -> std::invalid_argument {
        return std::invalid_argument(std::string("cannot store ") + jet::csvValue(v) + " in a " +
                                     jet::columnTypeName(type) + " column");
    };
    switch (type) {
    case ColumnType::Bool:
        if (const auto *b = std::get_if<bool>(&v))
            return *b;
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return *i != 0;
        throw fail();
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32:
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return *i;
        // A double is taken only when whole: 3.0 becomes 3, while 3.5 throws. Whether the number
        // fits the column's width is not checked here.
        if (number && std::holds_alternative<double>(v) && std::trunc(*number) == *number)
            return static_cast<std::int64_t>(*number);
        throw fail();
    case ColumnType::Float:
    case ColumnType::Double:
        // A bool is refused even if it has a numeric reading; integers are widened to double.
        if (number && !std::holds_alternative<bool>(v))
            return *number;
        throw fail();
    case ColumnType::Money:
        if (const auto *c = std::get_if<core::Currency>(&v))
            return *c;
        // Raw currency counts ten-thousandths, so 12 becomes 120000. Doubles are rounded to the
        // nearest unit, halves away from zero: 12.5 becomes 125000.
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return core::Currency::fromRaw(*i * 10000);
        if (const auto *d = std::get_if<double>(&v))
            return core::Currency::fromRaw(std::llround(*d * 10000.0));
        throw fail();
    case ColumnType::Numeric:
        if (const auto *n = std::get_if<jet::Decimal>(&v))
            return *n;
        if (std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v)) {
            // The shortest text of the number, read back exactly.
            return jet::parseCsvValue(jet::CsvCell{jet::csvValue(v), false}, type);
        }
        throw fail();
    case ColumnType::DateTime:
        if (const auto *d = std::get_if<jet::DateTime>(&v))
            return *d;
        if (const auto *s = std::get_if<std::string>(&v))
            if (auto d = jet::parseIsoDateTime(*s))
                return *d;
        throw fail();
    case ColumnType::Text:
    case ColumnType::Memo:
        if (const auto *s = std::get_if<std::string>(&v))
            return *s;
        // Dates and numbers become text, so a test can give such a column a text type without
        // changing its rows.
        if (const auto *d = std::get_if<jet::DateTime>(&v))
            return d->toIsoString();
        if (number)
            return jet::csvValue(v);
        throw fail();
    default:
        throw fail();
    }
}

std::vector<StatRow> statSeries(int id, jet::DateTime firstDay, const std::vector<double> &closes,
                                const std::string &sign)
{
    std::vector<StatRow> rows;
    jet::DateTime d = firstDay;
    const double position = sign.starts_with("S") ? -1.0 : 1.0;
    double net = 0, totalProfit = 0, totalLoss = 0;
    int wins = 0, losses = 0, tradingDays = 0;
    for (std::size_t i = 0; i < closes.size(); ++i) {
        // Weekends are skipped, also when firstDay falls on one. Five closes from Tuesday 2
        // January 2024 land on the 2nd to the 5th and then Monday the 8th.
        while (d.toCivil().dayOfWeek == 1 || d.toCivil().dayOfWeek == 7)
            d.msecs += jet::DateTime::msecsPerDay;
        // The first close has nothing before it, so its result is 0 and it does not count as a
        // trading day. A sign starting with "S" turns the result round: 100 to 101 gives -1.
        const double daily = i == 0 ? 0.0 : position * (closes[i] - closes[i - 1]);
        if (i > 0)
            ++tradingDays;
        net += daily;
        if (daily > 0) {
            totalProfit += daily;
            ++wins;
        } else if (daily < 0) {
            totalLoss += daily;
            ++losses;
        }
        StatRow r;
        r.id = id;
        r.date = d;
        r.close = closes[i];
        r.sign = sign;
        r.dailyProfit = daily;
        r.netProfit = net;
        r.totalProfit = totalProfit;
        r.totalLoss = totalLoss;
        r.totalDeal = 1.0;
        // The guards here and below give 0 instead of dividing by zero before the first trading
        // day, win or loss.
        r.hitRatio = tradingDays > 0 ? static_cast<double>(wins) / tradingDays : 0.0;
        r.avgProfit = wins > 0 ? totalProfit / wins : 0.0;
        r.avgLoss = losses > 0 ? totalLoss / losses : 0.0;
        rows.push_back(r);
        d.msecs += jet::DateTime::msecsPerDay;
    }
    return rows;
}

namespace {

// A table before the fixture's changes. The entries of types and of each row stand in the order of
// fields, and indexColumn is a position in that same order.
struct Draft {
    std::string name;
    std::vector<std::string> fields;
    std::vector<ColumnType> types;
    std::vector<std::vector<Value>> rows;
    std::optional<std::size_t> indexColumn;
};

bool keyIs(const std::string &key, const std::string &table, const std::string &field)
{
    return jet::equalsIgnoreCase(key, table + "." + field);
}

// Keys have the form "table.field", match without regard to case, and refer to the draft's names.
// A renamed field or table is therefore still addressed by its old name in the other settings.
jet::Table finish(Draft d, const NetworkFixture &f)
{
    // Storage types chosen by the test, then renames and omissions.
    for (const auto &[key, type] : f.types) {
        bool found = false;
        for (std::size_t c = 0; c < d.fields.size(); ++c)
            if (keyIs(key, d.name, d.fields[c])) {
                d.types[c] = type;
                found = true;
            }
        // A key with this table's prefix but no such field is a mistake in the test and throws.
        // Keys of other tables are passed over, since finish sees the whole list for each table.
        if (!found && key.size() > d.name.size() &&
            jet::equalsIgnoreCase(key.substr(0, d.name.size() + 1), d.name + "."))
            throw std::invalid_argument("fixture: no field " + key);
    }
    std::vector<bool> keep(d.fields.size(), true);
    for (const std::string &key : f.omitFields)
        for (std::size_t c = 0; c < d.fields.size(); ++c)
            if (keyIs(key, d.name, d.fields[c]))
                keep[c] = false;
    std::vector<std::string> names = d.fields;
    for (const auto &[key, newName] : f.renames)
        for (std::size_t c = 0; c < d.fields.size(); ++c)
            if (keyIs(key, d.name, d.fields[c]))
                names[c] = newName;

    std::vector<jet::ColumnDef> columns;
    // Maps each kept column to its place in the draft: leaving out field 1 of 4 gives 0, 2, 3.
    std::vector<std::size_t> from;
    for (std::size_t c = 0; c < d.fields.size(); ++c)
        if (keep[c]) {
            jet::ColumnDef def{names[c], d.types[c]};
            if (d.types[c] == ColumnType::Text)
                def.size = f.format == jet::JetVersion::Jet4 ? 510 : 255;
            if (d.types[c] == ColumnType::Numeric) {
                def.precision = 28;
                def.scale = 0;
                // The column gets one scale for all rows, so it must be the largest one found: 1.5
                // and 2.25 give scale 2. Nulls do not affect it.
                for (const auto &row : d.rows) {
                    const Value v = coerceValue(row[c], ColumnType::Numeric);
                    if (const auto *n = std::get_if<jet::Decimal>(&v))
                        def.scale = std::max(def.scale, n->scale);
                }
            }
            columns.push_back(def);
            from.push_back(c);
        }
    std::string tableName = d.name;
    for (const auto &[key, newName] : f.tableNames)
        if (jet::equalsIgnoreCase(key, d.name))
            tableName = newName;
    jet::Table table(tableName, columns);
    std::vector<Value> row(columns.size());
    for (const auto &src : d.rows) {
        for (std::size_t k = 0; k < from.size(); ++k)
            row[k] = coerceValue(src[from[k]], d.types[from[k]]);
        table.appendRow(row);
    }
    // Leaving out the indexed field drops the index too. Otherwise its position is looked up again
    // among the kept columns, since omitted fields before it shift it left.
    if (d.indexColumn && keep[*d.indexColumn]) {
        int pos = 0;
        for (std::size_t k = 0; k < from.size(); ++k)
            if (from[k] == *d.indexColumn)
                pos = static_cast<int>(k);
        table.addIndex(jet::IndexDef{f.indexName, {pos}, {true}});
    }
    return table;
}

} // namespace

// For each list in the fixture, unset means default rows, while a list that is set but empty gives
// a table without rows. The omit flags leave out the table itself.
std::vector<jet::Table> networkTables(const NetworkFixture &f)
{
    std::vector<jet::Table> tables;
    if (!f.omitStat) {
        Draft d{"STAT",
                {"id", "Date", "Close", "Sign", "DailyProfit", "NetProfit", "TotalProfit",
                 "TotalLoss", "TotalDeal", "ProfitPct", "HitRatio", "PosTrdRatio", "DealRatio",
                 "MaxProfit", "MaxLoss", "AvgProfit", "AvgLoss"},
                {},
                {},
                {}};
        // Double suits most of the fields; the few others are set by position, so these numbers
        // must follow any change in the field order above.
        d.types.assign(d.fields.size(), ColumnType::Double);
        d.types[0] = ColumnType::Int32;
        d.types[1] = ColumnType::DateTime;
        d.types[3] = ColumnType::Text;
        std::vector<StatRow> rows;
        if (f.stat) {
            rows = *f.stat;
        } else {
            for (int id : {1, 2}) {
                auto s = statSeries(id, day(2024, 1, 2), {100, 101, 100.5, 102, 101.5});
                rows.insert(rows.end(), s.begin(), s.end());
            }
        }
        for (const StatRow &r : rows)
            d.rows.push_back({r.id, r.date, r.close, r.sign, r.dailyProfit, r.netProfit,
                              r.totalProfit, r.totalLoss, r.totalDeal, r.profitPct, r.hitRatio,
                              r.posTrdRatio, r.dealRatio, r.maxProfit, r.maxLoss, r.avgProfit,
                              r.avgLoss});
        tables.push_back(finish(std::move(d), f));
    }
    if (!f.omitAdvice) {
        Draft d{"advice",
                {"id", "Advice", "sortnr"},
                {ColumnType::Int32, ColumnType::Text, ColumnType::Int32},
                {},
                {}};
        std::vector<AdviceRow> rows;
        if (f.advice) {
            rows = *f.advice;
        } else {
            for (int id : {1, 2}) {
                rows.push_back({id, "Follow the basic signal.", 1});
                rows.push_back({id, "Respect the stop-loss level.", 2});
            }
        }
        for (const AdviceRow &r : rows)
            d.rows.push_back({r.id, r.advice, r.sortnr});
        tables.push_back(finish(std::move(d), f));
    }
    if (!f.omitIDname) {
        // The key field's name comes from the fixture, so keys in types, omitFields and renames
        // must use that name for it.
        Draft d{"IDname",
                {f.idKeyField, "Name", "NewTraining", "NewTrainDate"},
                {ColumnType::Int32, ColumnType::Text, ColumnType::Bool, ColumnType::DateTime},
                {},
                {}};
        if (!f.omitIndex)
            d.indexColumn = 0;
        std::vector<IDnameRow> rows;
        if (f.idname) {
            rows = *f.idname;
        } else {
            // Lists all demo instruments, although the default STAT and advice rows cover only ids
            // 1 and 2.
            for (const auto &ins : demo::demoInstruments())
                rows.push_back({ins.id, std::string(ins.name), false, Cell{}});
        }
        for (const IDnameRow &r : rows)
            d.rows.push_back({r.id, r.name, r.newTraining, r.newTrainDate});
        tables.push_back(finish(std::move(d), f));
    }
    if (!f.omitVersion) {
        Draft d{"Version", {"VerNo"}, {ColumnType::Text}, {}, {}};
        const std::vector<Cell> rows = f.versions ? *f.versions : std::vector<Cell>{"1.100"};
        for (const Cell &c : rows)
            d.rows.push_back({c});
        tables.push_back(finish(std::move(d), f));
    }
    // Added as they are: the fixture's types, renames and omissions do not touch them.
    for (const jet::Table &t : f.extraTables)
        tables.push_back(t);
    return tables;
}

// The same tables held in memory without a file, and so without the creation date set below.
jet::Database networkDatabase(const NetworkFixture &fixture)
{
    jet::Database db;
    db.version = fixture.format;
    db.tables = networkTables(fixture);
    return db;
}

std::string writeNetworkFile(const std::string &path, const NetworkFixture &fixture)
{
    jet::WriteOptions options;
    // Fixed, so that the creation date does not differ from run to run.
    options.creationDate = day(2024, 1, 10, 12);
    jet::writeDatabase(path, fixture.format, networkTables(fixture), options);
    // Returned so that a call can stand directly where a path is needed.
    return path;
}

} // namespace korvane::testsupport
