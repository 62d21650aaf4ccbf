/*
 * Exercises Recordset over a small in-memory Database: opening by table name or query text,
 * sorting, moving past both ends, the reposition handler, closing, and index order with seeks.
 * Each test builds its own database through sampleDatabase, so no state passes between tests. Rows
 * are stored out of order on purpose; a set that ignored its sort or index would return them in a
 * visibly wrong sequence. Inside a test the order of calls matters, since each move or seek starts
 * from the position the previous one left.
 */
#include "jet/recordset.h"

#include <gtest/gtest.h>

using namespace korvane::jet;

namespace {

// STAT rows stored out of date order; IDname whose key field is not called ID, stored out of id
// order; an empty advice table.
Database sampleDatabase()
{
    Database db;
    Table stat(
        "STAT",
        {{"id", ColumnType::Int32}, {"Date", ColumnType::DateTime}, {"Close", ColumnType::Double}});
    // The Close values rank the rows by date, 0.0 for the earliest to 3.0 for the latest, so the
    // tests can read the date order straight from them.
    stat.appendRow({std::int64_t{1}, DateTime::fromCivil(2020, 5, 3), 3.0});
    stat.appendRow({std::int64_t{2}, DateTime::fromCivil(2020, 5, 1), 1.0});
    // Lies before 1899-12-30, so its day number is negative and must still sort ahead of the later
    // dates.
    stat.appendRow({std::int64_t{1}, DateTime::fromCivil(1890, 1, 1), 0.0});
    stat.appendRow({std::int64_t{1}, DateTime::fromCivil(2020, 5, 2), 2.0});
    db.tables.push_back(std::move(stat));

    Table idname("IDname", {{"NetNo", ColumnType::Int16},
                            {"Name", ColumnType::Text},
                            {"NewTraining", ColumnType::Bool}});
    idname.appendRow({std::int64_t{19}, std::string("Nasdaq 100"), true});
    idname.appendRow({std::int64_t{3}, std::string("Dollar/Yen"), false});
    idname.appendRow({std::int64_t{12}, std::string("Euro/Dollar"), true});
    // The first list holds column positions and the second the direction of each: this index runs
    // up column 0, NetNo, and the next one runs down column 1, Name.
    idname.addIndex(IndexDef{"IDIDX", {0}, {true}, true, true});
    idname.addIndex(IndexDef{"ByName", {1}, {false}, false, false});
    db.tables.push_back(std::move(idname));

    db.tables.emplace_back("advice", std::vector<ColumnDef>{{"id", ColumnType::Int32},
                                                            {"Advice", ColumnType::Text},
                                                            {"sortnr", ColumnType::Double}});
    return db;
}

// Asks for "close" while the column is called "Close", so each use also relies on field lookup
// ignoring case. std::get throws if the value is not a double.
double close(const Recordset &rs)
{
    return std::get<double>(rs.field("close"));
}

// Turns the outcome of a call into text, so that a test can compare messages; a call that throws
// nothing gives "no error", which fails those comparisons.
template <typename F> std::string errorOf(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "no error";
}

TEST(Recordset, DynasetSortedByDateWalksToEof)
{
    const Database db = sampleDatabase();
    Recordset rs = Recordset::openDynaset(db, "stat", "Date");
    ASSERT_TRUE(rs.isOpen());
    EXPECT_EQ(rs.recordCount(), 4u);
    EXPECT_FALSE(rs.eof());
    EXPECT_FALSE(rs.bof());
    std::vector<double> seen;
    while (!rs.eof()) {
        seen.push_back(close(rs));
        rs.moveNext();
    }
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(errorOf([&] { rs.field("Close"); }), "No current record.");
    // At the end a further move is refused, yet moveLast and moveFirst below still find a row.
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), "No current record.");

    rs.moveLast();
    EXPECT_EQ(std::get<DateTime>(rs.field("DATE")), DateTime::fromCivil(2020, 5, 3));
    rs.moveFirst();
    EXPECT_EQ(close(rs), 0.0);
    EXPECT_NE(errorOf([&] { rs.field("Volume"); }).find("Volume"), std::string::npos);
}

TEST(Recordset, PreviousReachesBofAndNextComesBack)
{
    const Database db = sampleDatabase();
    Recordset rs = Recordset::openDynaset(db, "STAT", "date DESC");
    EXPECT_EQ(close(rs), 3.0);
    // Steps off the first row to the position before it. Only bof is set there, and moveNext
    // returns to that same first row.
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.field("Close"); }), "No current record.");
    EXPECT_EQ(errorOf([&] { rs.movePrevious(); }), "No current record.");
    rs.moveNext();
    EXPECT_EQ(close(rs), 3.0);
    rs.moveLast();
    rs.moveNext();
    ASSERT_TRUE(rs.eof());
    rs.movePrevious();
    EXPECT_EQ(close(rs), 0.0);
}

TEST(Recordset, EmptySetRefusesMovesAndReads)
{
    const Database db = sampleDatabase();
    // One empty set comes from an empty table, the other from a query that matches nothing; both
    // must behave alike. With no rows, eof and bof are true together.
    for (Recordset rs : {Recordset::openDynaset(db, "advice", "ID"),
                         Recordset::openDynaset(db, "Select id from STAT where id = 9")}) {
        EXPECT_EQ(rs.recordCount(), 0u);
        EXPECT_TRUE(rs.eof());
        EXPECT_TRUE(rs.bof());
        EXPECT_FALSE(rs.hasCurrentRow());
        for (auto move : {&Recordset::moveFirst, &Recordset::moveLast, &Recordset::moveNext,
                          &Recordset::movePrevious})
            EXPECT_EQ(errorOf([&] { (rs.*move)(); }), "No current record.");
        EXPECT_EQ(errorOf([&] { rs.field("ID"); }), "No current record.");
    }
}

TEST(Recordset, QueryTextWithAndWithoutSort)
{
    const Database db = sampleDatabase();
    // Three rows have id 1, and TOP keeps the first two after sorting by descending date, so the
    // current row is the one with Close 3.0. The leading blanks must not make the text pass for a
    // table name.
    Recordset rs = Recordset::openDynaset(
        db, "  SELECT TOP 2 Close, Date from STAT where id = 1 order by date DESC");
    EXPECT_EQ(rs.recordCount(), 2u);
    EXPECT_EQ(close(rs), 3.0);
    EXPECT_NE(errorOf([&] { rs.field("id"); }).find("'id'"), std::string::npos)
        << "only the selected fields";

    // Here the sort is given apart from the query text; the matching rows 3.0, 0.0, 2.0 become
    // 3.0, 2.0, 0.0.
    Recordset sorted =
        Recordset::openDynaset(db, "Select Close, Date from STAT where id = 1", "Close DESC");
    EXPECT_EQ(close(sorted), 3.0);
    sorted.moveLast();
    EXPECT_EQ(close(sorted), 0.0);

    const std::vector<std::pair<std::string, std::string>> bad = {
        {"Select Close from STAT where id = 1", "Date"}, // sort field not selected
        {"STAT", "Datum"},
        {"STAT", "Date DOWN"},
        {"STAT", "Date,"},
    };
    for (const auto &[source, sort] : bad) {
        SCOPED_TRACE(source + " / " + sort);
        EXPECT_THROW(Recordset::openDynaset(db, source, sort), QueryError);
    }
    EXPECT_NE(errorOf([&] { Recordset::openDynaset(db, "stats"); }).find("'stats'"),
              std::string::npos);
    EXPECT_THROW(Recordset::openDynaset(db, "Select Close from STAT where id = x"), QueryError);
    EXPECT_THROW(Recordset::openTable(db, "Versions"), QueryError);
}

TEST(Recordset, RepositionRunsWhenARowBecomesCurrent)
{
    const Database db = sampleDatabase();
    Recordset rs = Recordset::openDynaset(db, "stat", "Date");
    std::vector<double> calls;
    // Reads the field inside the handler, which proves that the set already stands on the new row
    // when the handler runs. The handler refers to rs itself, so rs must stay alive and in place
    // while it is installed.
    rs.setRepositionHandler([&] { calls.push_back(close(rs)); });
    rs.notifyReposition(); // as an owner does after a refresh
    rs.moveNext();
    rs.moveLast();
    rs.moveNext(); // to eof: no row, no call
    rs.movePrevious();
    rs.moveFirst();
    rs.movePrevious(); // to bof: no call
    // The 0 comes from notifyReposition, then 1 from moveNext, 3 from moveLast, 3 from stepping
    // back off eof and 0 from moveFirst.
    EXPECT_EQ(calls, (std::vector<double>{0, 1, 3, 3, 0}));
    rs.notifyReposition();
    EXPECT_EQ(calls.size(), 5u) << "not on a row at bof";
}

TEST(Recordset, ClosedSetRefusesEverything)
{
    const Database db = sampleDatabase();
    Recordset rs = Recordset::openDynaset(db, "stat");
    int calls = 0;
    rs.setRepositionHandler([&] { ++calls; });
    rs.close();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_FALSE(rs.hasCurrentRow());
    EXPECT_THROW(rs.recordCount(), RecordsetError);
    EXPECT_THROW(rs.eof(), RecordsetError);
    EXPECT_THROW(rs.bof(), RecordsetError);
    EXPECT_THROW(rs.moveFirst(), RecordsetError);
    EXPECT_THROW(rs.moveNext(), RecordsetError);
    EXPECT_THROW(rs.field("Close"), RecordsetError);
    // On a closed set this does nothing instead of throwing, and the handler stays uncalled.
    rs.notifyReposition();
    EXPECT_EQ(calls, 0);
    EXPECT_NO_THROW(rs.close());
    // A default-constructed set refuses moves just as a closed one does.
    EXPECT_THROW(Recordset().moveFirst(), RecordsetError);
}

TEST(Recordset, TableTypeIndexOrderAndSeek)
{
    const Database db = sampleDatabase();
    Recordset rs = Recordset::openTable(db, "idname");
    EXPECT_EQ(std::get<std::int64_t>(rs.field("NetNo")), 19) << "stored order before an index";
    // A seek needs a current index, and none has been set yet.
    EXPECT_THROW(rs.seekEqual(std::int64_t{3}), RecordsetError);

    int calls = 0;
    rs.setRepositionHandler([&] { ++calls; });
    // Choosing an index finds its name regardless of case and moves to the first row in index
    // order, which counts as one reposition.
    rs.setIndex("idIdx");
    EXPECT_EQ(calls, 1);
    std::vector<std::string> names;
    for (; !rs.eof(); rs.moveNext())
        names.push_back(std::get<std::string>(rs.field("name")));
    EXPECT_EQ(names, (std::vector<std::string>{"Dollar/Yen", "Euro/Dollar", "Nasdaq 100"}));

    // The loop above left the set at eof, so a seek does not depend on the current position.
    ASSERT_TRUE(rs.seekEqual(12));
    EXPECT_EQ(std::get<std::string>(rs.field("Name")), "Euro/Dollar");
    EXPECT_TRUE(std::get<bool>(rs.field("NewTraining")));
    EXPECT_TRUE(rs.seekEqual(19.0)) << "a number of another kind with the same value";
    EXPECT_TRUE(rs.seekEqual(std::int16_t{3}));
    EXPECT_EQ(std::get<std::string>(rs.field("Name")), "Dollar/Yen");
    EXPECT_TRUE(rs.seekEqual(std::int16_t{19}));
    EXPECT_EQ(std::get<std::string>(rs.field("Name")), "Nasdaq 100");
    // The loop and the successful seeks have called the handler too, so only the change from here
    // on is of interest.
    const int before = calls;
    // A seek without a match leaves the set at eof. Null and the text "12" match nothing either,
    // although a row with the number 12 exists.
    EXPECT_FALSE(rs.seekEqual(std::int64_t{4}));
    EXPECT_TRUE(rs.eof());
    EXPECT_FALSE(rs.seekEqual(Value{}));
    EXPECT_FALSE(rs.seekEqual(std::string("12")));
    EXPECT_EQ(calls, before) << "no reposition without a match";

    rs.setIndex("BYNAME"); // descending
    EXPECT_EQ(std::get<std::string>(rs.field("Name")), "Nasdaq 100");
    // Text keys match regardless of case, also in a descending index.
    EXPECT_TRUE(rs.seekEqual(std::string("dollar/yen")));
    EXPECT_EQ(std::get<std::int64_t>(rs.field("NetNo")), 3);

    EXPECT_NE(errorOf([&] { rs.setIndex("PrimaryKey"); }).find("'PrimaryKey'"), std::string::npos);
    Recordset dynaset = Recordset::openDynaset(db, "IDname");
    // The index exists on the table, but a dynaset refuses to use one.
    EXPECT_THROW(dynaset.setIndex("IDIDX"), RecordsetError);
}

} // namespace
