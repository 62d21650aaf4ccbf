/*
 * Turns a short description of rows and defects into a jet::Database, so that a test can hand the
 * start-up code a network file without writing one. A MemoryNetwork left at its defaults gives all
 * four tables, with one advice row, one Version row and no rows in STAT or IDname. makeDatabase
 * only reads the description, so a test can alter one spec and build from it again.
 */
#pragma once

// Network files held in memory, for the start-up decisions that need no file on disk.

#include "jet/table.h"
#include "jet/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::testing {

struct StatRow {
    int id;
    jet::Value date; // a jet::DateTime, or Null
};

struct IdnameRow {
    int id;
    jet::Value name; // text or Null
    jet::Value flag; // NewTraining: bool or Null
    jet::Value date; // NewTrainDate: date, text or Null
};

struct MemoryNetwork {
    std::vector<StatRow> stat;
    std::vector<IdnameRow> idname;
    std::vector<jet::Value> versions{std::string("1.100")};
    jet::ColumnType newTrainDateType = jet::ColumnType::DateTime;
    bool withIdidx = true;
    std::vector<std::string> dropTables;                           // leave these tables out
    // Table and field must match exactly, case included. {"STAT", "Date"} turns that column into
    // "Date_gone", while the rows keep their shape.
    std::vector<std::pair<std::string, std::string>> renameFields; // {table, field} -> renamed
};

inline jet::DateTime day(int year, int month, int dayOfMonth)
{
    return jet::DateTime::fromCivil(year, month, dayOfMonth);
}

inline jet::Database makeDatabase(const MemoryNetwork &spec)
{
    using jet::ColumnType;
    auto name = [&](const std::string &table, const std::string &field) {
        for (const auto &[t, f] : spec.renameFields)
            if (t == table && f == field)
                return field + "_gone";
        return field;
    };
    auto dropped = [&](const std::string &table) {
        for (const auto &t : spec.dropTables)
            if (t == table)
                return true;
        return false;
    };

    jet::Database db;
    if (!dropped("STAT")) {
        jet::Table stat("STAT", {{name("STAT", "id"), ColumnType::Int32},
                                 {name("STAT", "Date"), ColumnType::DateTime},
                                 {name("STAT", "Close"), ColumnType::Double},
                                 {name("STAT", "Sign"), ColumnType::Text, 20}});
        // Close and Sign get fixed values because StatRow carries none; the values follow the
        // order of the columns above.
        for (const StatRow &row : spec.stat)
            stat.appendRow({std::int64_t{row.id}, row.date, 1.5, std::string("B")});
        db.tables.push_back(std::move(stat));
    }
    if (!dropped("advice")) {
        jet::Table advice("advice", {{name("advice", "id"), ColumnType::Int32},
                                     {name("advice", "Advice"), ColumnType::Text, 200},
                                     {name("advice", "sortnr"), ColumnType::Int32}});
        advice.appendRow({std::int64_t{1}, std::string("Hold"), std::int64_t{1}});
        db.tables.push_back(std::move(advice));
    }
    if (!dropped("IDname")) {
        jet::Table idname("IDname", {{name("IDname", "ID"), ColumnType::Int32},
                                     {name("IDname", "Name"), ColumnType::Text, 100},
                                     {name("IDname", "NewTraining"), ColumnType::Bool},
                                     {name("IDname", "NewTrainDate"), spec.newTrainDateType, 40}});
        for (const IdnameRow &row : spec.idname)
            idname.appendRow({std::int64_t{row.id}, row.name, row.flag, row.date});
        // Column 0 is ID. Without the index the table and its rows are still there, yet opening
        // the file is expected to fail.
        if (spec.withIdidx)
            idname.addIndex({"IDIDX", {0}, {true}, true, false});
        db.tables.push_back(std::move(idname));
    }
    if (!dropped("Version")) {
        jet::Table version("Version", {{name("Version", "VerNo"), ColumnType::Text, 20}});
        // An empty list still yields the table, only without rows. That differs from one row
        // holding Null, with which the file is expected to open.
        for (const jet::Value &v : spec.versions)
            version.appendRow({v});
        db.tables.push_back(std::move(version));
    }
    return db;
}

} // namespace korvane::testing
