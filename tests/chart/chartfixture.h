/*
 * Supplies the chart tests with a small database and the query that reads it. A test lists
 * StatLine rows, or has series() generate them, and database() turns them into a STAT table beside
 * an IDname table. The rows are stored in the order given, so putting them in date order is left
 * to the query. Several STAT columns are derived from a few StatLine fields, which lets a test
 * work out the expected value of a column from the line alone.
 */
#pragma once

#include "jet/recordset.h"
#include "jet/table.h"

#include <string>
#include <vector>

// A network database in memory: STAT rows and IDname names, as the chart operations read them.
namespace korvane::charttest {

struct Day {
    int year, month, day;
};

// Tests fill this by position, so changing the order of the fields would silently change their
// data. Fields left out are zero.
struct StatLine {
    int id;
    Day date;
    double netProfit = 0;
    double dailyProfit = 0;
    double hitRatio = 0;
    double profitPct = 0;
    double close = 0;
};

// Currency counts ten-thousandths. The half is added away from zero because the cast cuts towards
// zero: -1.25 becomes -12500.5 and then -12500. Without it, a product just short of a whole number
// would lose a unit.
inline jet::Value money(double v)
{
    return core::Currency::fromRaw(static_cast<std::int64_t>(v * 10000.0 + (v < 0 ? -0.5 : 0.5)));
}

inline jet::Table statTable(const std::vector<StatLine> &lines)
{
    using jet::ColumnType;
    // The values appended below go by position and must follow this column order.
    jet::Table t("STAT", {{"ID", ColumnType::Int32},
                          {"Date", ColumnType::DateTime},
                          {"Close", ColumnType::Double},
                          {"Sign", ColumnType::Text},
                          {"DailyProfit", ColumnType::Money},
                          {"NetProfit", ColumnType::Money},
                          {"TotalProfit", ColumnType::Money},
                          {"TotalLoss", ColumnType::Money},
                          {"TotalDeal", ColumnType::Int32},
                          {"ProfitPct", ColumnType::Double},
                          {"HitRatio", ColumnType::Double},
                          {"PosTrdRatio", ColumnType::Double},
                          {"DealRatio", ColumnType::Double},
                          {"MaxProfit", ColumnType::Money},
                          {"MaxLoss", ColumnType::Money},
                          {"AvgProfit", ColumnType::Money},
                          {"AvgLoss", ColumnType::Money}});
    t.reserve(lines.size());
    // With NetProfit 12.5 and DailyProfit 2.5, TotalProfit is 25, TotalLoss 37.5, MaxProfit 12.5,
    // MaxLoss 15, AvgProfit 17.5 and AvgLoss 20. The expected values in the column chart tests
    // repeat these factors, so both must change together.
    for (const StatLine &l : lines) {
        // The money columns other than NetProfit and DailyProfit carry recognisable multiples.
        t.appendRow({std::int64_t{l.id},
                     jet::DateTime::fromCivil(l.date.year, l.date.month, l.date.day), l.close,
                     std::string("BUY"), money(l.dailyProfit), money(l.netProfit),
                     money(l.netProfit * 2), money(l.netProfit * 3), std::int64_t{4}, l.profitPct,
                     l.hitRatio, 0.5, 0.25, money(l.dailyProfit * 5), money(l.dailyProfit * 6),
                     money(l.dailyProfit * 7), money(l.dailyProfit * 8)});
    }
    return t;
}

inline jet::Table idnameTable(const std::vector<std::pair<int, std::string>> &names)
{
    jet::Table t("IDname", {{"ID", jet::ColumnType::Int32}, {"Name", jet::ColumnType::Text}});
    for (const auto &[id, name] : names)
        t.appendRow({std::int64_t{id}, name});
    t.addIndex(jet::IndexDef{"IDIDX", {0}, {true}, true, true});
    return t;
}

inline jet::Database database(const std::vector<StatLine> &stat,
                              const std::vector<std::pair<int, std::string>> &names)
{
    jet::Database db;
    db.tables.push_back(statTable(stat));
    db.tables.push_back(idnameTable(names));
    return db;
}

// The statistics query of an instrument window.
inline std::string statQuery(int id)
{
    // The order by clause matters, as fixture rows may be stored out of date order.
    return "Select Date ,Close ,Sign, DailyProfit ,NetProfit,TotalProfit,TotalLoss,TotalDeal,"
           "ProfitPct,HitRatio ,PosTrdRatio,DealRatio ,MaxProfit,MaxLoss,AvgProfit,AvgLoss from "
           "STAT where id = " +
           std::to_string(id) + " order by date";
}

// n consecutive days from 1 January 2000 (calendar days; weekends do not matter here).
inline std::vector<StatLine> series(int id, int n)
{
    std::vector<StatLine> lines;
    lines.reserve(static_cast<std::size_t>(n));
    const jet::DateTime first = jet::DateTime::fromCivil(2000, 1, 1);
    for (int i = 0; i < n; ++i) {
        // The index is widened before the multiplication, because 25 days in milliseconds already
        // exceed 32 bits.
        const jet::DateTime::Civil c =
            jet::DateTime{first.msecs + std::int64_t{i} * jet::DateTime::msecsPerDay}.toCivil();
        // NetProfit runs from -40 to 56 and repeats after 97 rows, so a shifted or missing point
        // shows: index 32767 gives 78 - 40 = 38. The remaining fields stay zero.
        lines.push_back({id, {c.year, c.month, c.day}, static_cast<double>(i % 97) - 40.0});
    }
    return lines;
}

} // namespace korvane::charttest
