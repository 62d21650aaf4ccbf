/*
 * Runs parseQuery over two tables of texts. The first holds texts it must accept, and the returned
 * Query is compared member by member with the expected one. The second holds texts it must reject,
 * and the message of the thrown QueryError is searched for an expected part. The accepted table
 * mixes the program's own query texts, built for two ids, with hand-written ones that stretch the
 * grammar, so a change to the parser shows up both where the program depends on it and at the
 * edges of the supported subset.
 */
#include "instrument/data/instrumentqueries.h"
#include "jet/query.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korvane::jet;

namespace {

using Fields = std::vector<std::string>;

// The program's own query texts, as the windows send them.
using korvane::instrument::adviceQueryText;
using korvane::instrument::statQueryText;
using korvane::instrument::stopAdviceQueryText;

// The field goes into the text as given, with no blank after the comma: id 7 and "NetProfit" give
// "Select Date,NetProfit from STAT where id = 7 order by date". The parser must therefore split at
// the comma itself, not at white space.
std::string chartQuery(int id, const std::string &field)
{
    return "Select Date," + field + " from STAT where id = " + std::to_string(id) +
           " order by date";
}

// The cases fill this by position within braces, so moving or inserting a member means changing
// those initialisers as well.
struct Expected {
    std::string text;
    // Without a value when the text has no TOP clause, which differs from any number TOP could
    // give.
    std::optional<std::int64_t> top;
    // Empty stands for "*", as in the "select * from stat" case.
    Fields fields;
    std::string table;
    std::optional<std::string> whereField;
    // Means something only when whereField is set; cases without a WHERE clause put 0 here as a
    // filler.
    std::int64_t whereValue;
    std::optional<std::string> orderField;
    bool descending;
};

std::vector<Expected> acceptedCases()
{
    // Names are compared in order and in exact spelling, so these lists have to match the column
    // lists in the program's query texts.
    const Fields stat = {"Date",      "Close",       "Sign",        "DailyProfit",
                         "NetProfit", "TotalProfit", "TotalLoss",   "TotalDeal",
                         "ProfitPct", "HitRatio",    "PosTrdRatio", "DealRatio",
                         "MaxProfit", "MaxLoss",     "AvgProfit",   "AvgLoss"};
    const Fields advisor = {"Date",      "Close",     "DailyProfit", "TotalProfit",
                            "TotalLoss", "HitRatio",  "PosTrdRatio", "MaxProfit",
                            "MaxLoss",   "AvgProfit", "AvgLoss"};
    std::vector<Expected> cases;
    // Two different ids, one with two digits, show that whereValue comes from the text.
    for (int id : {7, 12}) {
        cases.push_back({statQueryText(id), {}, stat, "STAT", "id", id, "date", false});
        cases.push_back({adviceQueryText(id), {}, {"Advice"}, "advice", "id", id, "sortnr", false});
        cases.push_back({chartQuery(id, "NetProfit"),
                         {},
                         {"Date", "NetProfit"},
                         "STAT",
                         "id",
                         id,
                         "date",
                         false});
        cases.push_back({stopAdviceQueryText(id), 6, advisor, "STAT", "id", id, "date", true});
    }
    cases.push_back({"select * from stat", {}, {}, "stat", {}, 0, {}, false});
    // Packs several freedoms of the grammar into one text: tab and newline as separators, a blank
    // before the comma, bracketed names that may contain a blank, a negative number, an explicit
    // ASC, and a closing semicolon followed by blanks. The brackets are not part of the resulting
    // names.
    cases.push_back({"SELECT\tTOP 1 [Net Profit] , x_1\nFROM [My Table] WHERE [id]=-3 ORDER BY "
                     "Date ASC;  ",
                     1,
                     {"Net Profit", "x_1"},
                     "My Table",
                     "id",
                     -3,
                     "Date",
                     false});
    // The lowest 64-bit value. Its digits without the sign exceed the largest positive value by
    // one, so the sign has to count in the range check; the same digits without a minus are among
    // the rejected texts.
    cases.push_back({"select Date from STAT where id = -9223372036854775808",
                     {},
                     {"Date"},
                     "STAT",
                     "id",
                     std::numeric_limits<std::int64_t>::min(),
                     {},
                     false});
    cases.push_back(
        {"select Date from STAT order by Date desc", {}, {"Date"}, "STAT", {}, 0, "Date", true});
    return cases;
}

TEST(QueryParser, AcceptsTheProgramsQueriesAndTheSubset)
{
    for (const Expected &e : acceptedCases()) {
        SCOPED_TRACE(e.text);
        const Query q = parseQuery(e.text);
        EXPECT_EQ(q.top, e.top);
        EXPECT_EQ(q.fields, e.fields);
        EXPECT_EQ(q.table, e.table);
        EXPECT_EQ(q.whereField, e.whereField);
        // The filler in whereValue is not compared, so the parser is free to leave any number
        // there when there is no WHERE clause.
        if (e.whereField) {
            EXPECT_EQ(q.whereValue, e.whereValue);
        }
        EXPECT_EQ(q.orderField, e.orderField);
        EXPECT_EQ(q.descending, e.descending);
    }
}

TEST(QueryParser, RejectsTextOutsideTheSubsetNamingWhatAndWhere)
{
    struct Bad {
        std::string text;
        std::string message; // a part of the error's text, position included where it matters
    };
    // Positions count characters from 1, and the end of the text lies one past the last character:
    // "Select" has six, so its missing field is reported at position 7. A minus sign belongs to a
    // number only when it touches the digits, so "- 7" fails at the sign although "-3" is accepted
    // above.
    const std::vector<Bad> cases = {
        {"", "expected SELECT, found the end of the text at position 1"},
        {"Update STAT set id = 1", "expected SELECT, found 'Update' at position 1"},
        {"Select", "expected a field name or '*', found the end of the text at position 7"},
        {"Select from STAT", "expected a field name or '*', found 'from' at position 8"},
        {"Select Date STAT", "expected FROM, found 'STAT' at position 13"},
        {"Select Date, from STAT", "expected a field name after ',', found 'from' at position 14"},
        {"Select Date,,Close from STAT", "found ',' at position 13"},
        {"Select Date from", "expected a table name after FROM, found the end of the text"},
        {"Select Date from STAT, advice", "unexpected ',' at position 22"},
        {"Select Distinct Date from STAT", "found 'Distinct' at position 8"},
        {"Select TOP 0 Date from STAT",
         "TOP needs a number of at least 1, found '0' at position 12"},
        {"Select TOP -2 Date from STAT", "at least 1, found '-2'"},
        {"Select TOP x Date from STAT", "TOP needs a whole number, found 'x' at position 12"},
        {"Select TOP Date from STAT", "TOP needs a whole number, found 'Date' at position 12"},
        {"Select TOP 6.5 Date from STAT", "'6.5' is not a whole number at position 12"},
        {"Select TOP 6 PERCENT Date from STAT", "found 'PERCENT' at position 14"},
        {"Select Date from STAT where id = 7 and Close = 3", "unexpected 'and' at position 36"},
        {"Select Date from STAT where id = 7 or id = 8", "unexpected 'or'"},
        {"Select Date from STAT where Sign = 'B'",
         "string literals are not supported at position 36"},
        {"Select Date from STAT where Sign = \"B\"", "string literals are not supported"},
        {"Select Date from STAT where id > 7", "unexpected character '>' at position 32"},
        {"Select Date from STAT where id = ", "expected a whole number after '=', found the end"},
        {"Select Date from STAT where id = x", "expected a whole number after '=', found 'x'"},
        {"Select Date from STAT where id = 7.0", "'7.0' is not a whole number"},
        {"Select Date from STAT where id = 1e3", "'1e3' is not a whole number"},
        {"Select Date from STAT where = 7", "expected a field name after WHERE, found '='"},
        {"Select Date from STAT where id 7", "expected '=' after the WHERE field, found '7'"},
        {"Select Date from STAT where id = 99999999999999999999", "is too large"},
        {"Select Date from STAT where id = 9223372036854775808", "is too large"},
        {"Select Date from STAT order date", "expected BY, found 'date' at position 29"},
        {"Select Date from STAT order by", "expected a field name after ORDER BY"},
        {"Select Date from STAT order by date DESC extra", "unexpected 'extra' at position 42"},
        {"Select Date from STAT order by date, Close", "unexpected ','"},
        {"Select Date from STAT order by date where id = 7", "unexpected 'where'"},
        {"Select Date from STAT group by id", "unexpected 'group'"},
        {"Select Date from STAT; x", "text after ';' at position 24"},
        {"Select STAT.Date from STAT", "unexpected character '.' at position 12"},
        {"Select [Date from STAT", "'[' without a closing ']' at position 8"},
        {"Select [] from STAT", "empty name '[]'"},
        {"Select Date from STAT where id = - 7", "unexpected character '-'"},
    };
    for (const Bad &b : cases) {
        SCOPED_TRACE(b.text);
        try {
            parseQuery(b.text);
            // Reached only if parseQuery returns normally. The failure is not fatal, so the
            // remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const QueryError &e) {
            // A substring search, which lets a case state only the part of the message it cares
            // about.
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
