#pragma once

#include "jet/jetwriter.h"
#include "jet/table.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Network files for tests, written by the project's Jet writer from a few lines of data.
//
//   NetworkFixture f;
//   f.stat = {{.id = 3, .date = day(2024, 1, 2), .close = 1.5, .sign = "SELL"}};
//   f.idname = {{.id = 3, .name = "GBP-US$", .newTraining = true, .newTrainDate = day(2024, 1,
//   1)}}; writeNetworkFile(dir.file("KOR.ntw"), f);
//
// Every cell is a jet::Value: a number, text, date, true/false or null (jet::Value{}). Values are
// converted to the column's storage type, so 5 works in a double column and 1.5 in a long one
// fails. A table left as nullopt gets default rows; an empty vector gives an empty table.
namespace korvane::testsupport {

using Cell = jet::Value;

jet::DateTime day(int year, int month, int dayOfMonth, int hour = 0, int minute = 0,
                  int second = 0);

struct StatRow {
    Cell id = 1;
    Cell date = day(2024, 1, 2);
    Cell close = 100.0;
    Cell sign = "BUY";
    Cell dailyProfit = 0.0;
    Cell netProfit = 0.0;
    Cell totalProfit = 0.0;
    Cell totalLoss = 0.0;
    Cell totalDeal = 0.0;
    Cell profitPct = 0.0;
    Cell hitRatio = 0.0;
    Cell posTrdRatio = 0.0;
    Cell dealRatio = 0.0;
    Cell maxProfit = 0.0;
    Cell maxLoss = 0.0;
    Cell avgProfit = 0.0;
    Cell avgLoss = 0.0;
};

struct AdviceRow {
    Cell id = 1;
    Cell advice = "Follow the basic signal.";
    Cell sortnr = 1;
};

struct IDnameRow {
    Cell id = 1;
    Cell name = "US$-DEM";
    Cell newTraining = false;
    Cell newTrainDate = Cell{};
};

struct NetworkFixture {
    jet::JetVersion format = jet::JetVersion::Jet4;

    // Defaults: STAT = statSeries(1, 2024-01-02, {100, 101, 100.5, 102, 101.5}) for ids 1 and 2;
    // advice = two lines for ids 1 and 2; IDname = the 24 instruments (ids 1..24 with their
    // display names, none newly trained); Version = one row "1.100".
    std::optional<std::vector<StatRow>> stat;
    std::optional<std::vector<AdviceRow>> advice;
    std::optional<std::vector<IDnameRow>> idname;
    // Each entry is one row of Version; null = a row whose VerNo has no value.
    std::optional<std::vector<Cell>> versions;

    bool omitStat = false, omitAdvice = false, omitIDname = false, omitVersion = false;
    bool omitIndex = false;        // IDname without IDIDX
    std::string idKeyField = "ID"; // name of IDname's key field
    std::string indexName = "IDIDX";

    // Storage per field, keyed "Table.Field" (case-insensitive), e.g. {"STAT.Close",
    // jet::ColumnType::Money}, {"IDname.NewTrainDate", jet::ColumnType::Text}. Defaults: ids and
    // sortnr long, Date and NewTrainDate datetime, Sign/Advice/Name/VerNo text, NewTraining
    // yes/no, the other STAT fields double.
    std::map<std::string, jet::ColumnType> types;
    // Field names as written, keyed "Table.Field", e.g. {"STAT.Date", "DATE"}.
    std::map<std::string, std::string> renames;
    // Fields left out of the file, as "Table.Field".
    std::vector<std::string> omitFields;
    // Table names as written, e.g. {"STAT", "stat"}.
    std::map<std::string, std::string> tableNames;

    // Further tables written after the four.
    std::vector<jet::Table> extraTables;
};

// Consecutive weekdays from firstDay with the given closes; a position of one unit following
// sign: DailyProfit, NetProfit, TotalProfit, TotalLoss, HitRatio, AvgProfit, AvgLoss follow
// from the closes (the other statistics stay 0).
std::vector<StatRow> statSeries(int id, jet::DateTime firstDay, const std::vector<double> &closes,
                                const std::string &sign = "BUY");

// The four tables (and extras) as they will be written.
std::vector<jet::Table> networkTables(const NetworkFixture &fixture);
// The same tables as an in-memory database, as the reader would give them (for tests that need
// no file).
jet::Database networkDatabase(const NetworkFixture &fixture);

// Writes the file and returns path.
std::string writeNetworkFile(const std::string &path, const NetworkFixture &fixture = {});

// Converts a value to what a column of the given type holds (numbers between the numeric kinds,
// text to dates by ISO form, dates to ISO text). Throws std::invalid_argument if it cannot.
jet::Value coerceValue(const jet::Value &value, jet::ColumnType type);

} // namespace korvane::testsupport
