// CSV reading and writing shared by korvane-ntw write and dump.
#include "jet/csv.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace korvane::jet;

namespace {

// Reduces records to plain strings that EXPECT_EQ can compare and print. A null cell becomes
// "<null>", so that it stays distinct from a quoted empty cell, which gives an empty string.
std::vector<std::vector<std::string>> texts(const std::vector<CsvRecord> &records)
{
    std::vector<std::vector<std::string>> out;
    for (const auto &r : records) {
        out.emplace_back();
        for (const auto &c : r.cells)
            out.back().push_back(c.isNull() ? "<null>" : c.text);
    }
    return out;
}

TEST(CsvParse, quotingLineEndsAndNulls)
{
    // One input mixes a byte order mark, CRLF and LF line ends, doubled quotes, a line break
    // inside quotes and a last line without a line end. The byte order mark is a string literal of
    // its own because a hex escape takes every hex digit that follows: \xBF directly before the a
    // would be read as one longer escape.
    const auto records = parseCsv("\xEF\xBB\xBF"
                                  "a,b,c\r\n"
                                  "1,\"x, \"\"y\"\"\",\r\n"
                                  "\n"
                                  ",\"\",\"two\nlines\"\n"
                                  "last,,row");
    // The empty line is a record of one null cell; whether it may be a row is the caller's call.
    EXPECT_EQ(texts(records), (std::vector<std::vector<std::string>>{{"a", "b", "c"},
                                                                     {"1", "x, \"y\"", "<null>"},
                                                                     {"<null>"},
                                                                     {"<null>", "", "two\nlines"},
                                                                     {"last", "<null>", "row"}}));
    EXPECT_EQ(records[0].line, 1u);
    EXPECT_EQ(records[1].line, 2u);
    EXPECT_EQ(records[2].line, 3u);
    EXPECT_EQ(records[3].line, 4u);
    EXPECT_EQ(records[4].line, 6u);
}

TEST(CsvParse, errorsNameTheLine)
{
    // Messages are compared whole, so the line number, counted from 1, and the wording are both
    // fixed by this table.
    const std::pair<const char *, std::string> cases[] = {
        {"a\n\"open", "line 2: quoted field is never closed"},
        {"a\nb\n\"x\"y", "line 3: text after the closing quote of a field"},
        {"a\nb\"c", "line 2: quote inside an unquoted field"},
    };
    for (const auto &[input, message] : cases) {
        try {
            parseCsv(input);
            // Reached only if parseCsv accepts the input; the loop then goes on to the other
            // cases.
            ADD_FAILURE() << "no error for " << input;
        } catch (const CsvError &e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(CsvWrite, fieldsQuotedOnlyWhenNeededAndEmptyTextStaysDistinctFromNull)
{
    EXPECT_EQ(csvField("plain"), "plain");
    EXPECT_EQ(csvField(""), "\"\"");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\r\nlines"), "\"two\r\nlines\"");
    // A null is written as nothing and an empty text as two quotes. This pair is what lets the
    // parser return each as it was.
    EXPECT_EQ(csvValue(Value{}), "");
    EXPECT_EQ(csvValue(std::string()), "\"\"");
    EXPECT_EQ(csvRecordText({csvValue(Value{}), csvValue(std::string("x,y")), csvValue(true)}),
              ",\"x,y\",true");
}

TEST(CsvColumnType, specsReadBackToTheSameColumnInBothFormats)
{
    struct Case {
        ColumnDef column; // as stored in a Jet 4 file
        const char *spec;
    };
    // The third member is the size in bytes. Jet 4 text takes two bytes a character, so 20 gives
    // text(10) and 510 gives text(255). For decimals, precision and scale follow the size.
    const Case cases[] = {
        {{"x", ColumnType::Text, 20}, "text(10)"},
        {{"x", ColumnType::Text, 510}, "text(255)"},
        {{"x", ColumnType::Numeric, 17, 18, 4}, "decimal(18,4)"},
        {{"x", ColumnType::Numeric, 17, 28, 0}, "decimal(28,0)"},
        {{"x", ColumnType::Money, 8}, "currency"},
        {{"x", ColumnType::Float, 4}, "single"},
        {{"x", ColumnType::Memo, 0}, "memo"},
        {{"x", ColumnType::Ole, 0}, "ole"},
        {{"x", ColumnType::Bool, 0}, "yesno"},
    };
    for (const Case &c : cases) {
        // Checks both directions: the stored column must give the spec, and the spec must give
        // back the type, precision and scale. The size is compared for text only.
        EXPECT_EQ(columnTypeSpec(c.column, JetVersion::Jet4), c.spec);
        ColumnDef back;
        parseColumnTypeSpec(c.spec, JetVersion::Jet4, back);
        EXPECT_EQ(back.type, c.column.type) << c.spec;
        EXPECT_EQ(back.precision, c.column.precision) << c.spec;
        EXPECT_EQ(back.scale, c.column.scale) << c.spec;
        if (c.column.type == ColumnType::Text) {
            EXPECT_EQ(back.size, c.column.size) << c.spec;
            // Jet 3 counts a text's length in bytes of one character each.
            ColumnDef jet3;
            // The same text(10) is 10 bytes in Jet 3 and 20 in Jet 4, hence the halved size, and
            // the spec written from the Jet 3 column must be the same again.
            parseColumnTypeSpec(c.spec, JetVersion::Jet3, jet3);
            EXPECT_EQ(jet3.size, c.column.size / 2) << c.spec;
            EXPECT_EQ(columnTypeSpec(jet3, JetVersion::Jet3), c.spec);
        }
    }
    // Several of these lie one step outside what is accepted: lengths 0 and 256 around 1 to 255,
    // precision 29 after 28, and a scale of 5 in a precision of 4. The others are unknown names,
    // broken parentheses, or a length on a type that takes none.
    for (const char *bad : {"money", "text(0)", "text(256)", "text(10", "text()", "text(1,2)",
                            "decimal(29,0)", "decimal(4,5)", "long(4)", "text(x)"}) {
        ColumnDef column;
        EXPECT_THROW(parseColumnTypeSpec(bad, JetVersion::Jet4, column), std::invalid_argument)
            << bad;
    }
}

TEST(CsvWrite, valuesReadBackExactly)
{
    // Picks values that a careless text form would change: 0.1 + 0.2 needs 17 digits, -0.0 a sign,
    // the smallest denormal a full exponent. The lowest Currency has no positive counterpart in 64
    // bits, and 1899-12-29 06:00 lies before the epoch with a time of day.
    const std::pair<Value, ColumnType> cases[] = {
        {true, ColumnType::Bool},
        {false, ColumnType::Bool},
        {std::int64_t{-2147483647 - 1}, ColumnType::Int32},
        {std::int64_t{255}, ColumnType::Byte},
        {0.1 + 0.2, ColumnType::Double},
        {-0.0, ColumnType::Double},
        {1e300, ColumnType::Double},
        {std::numeric_limits<double>::denorm_min(), ColumnType::Double},
        {korvane::core::Currency::fromRaw(-12345), ColumnType::Money},
        {korvane::core::Currency::fromRaw(std::numeric_limits<std::int64_t>::min()),
         ColumnType::Money},
        {Decimal{-123456789012345678, 6}, ColumnType::Numeric},
        {DateTime::fromCivil(1850, 6, 15), ColumnType::DateTime},
        {DateTime::fromCivil(1899, 12, 29, 6), ColumnType::DateTime},
        {DateTime::fromCivil(9999, 12, 31, 23, 59, 59), ColumnType::DateTime},
        {DateTime::fromCivil(2024, 2, 29, 12, 0, 0, 250), ColumnType::DateTime},
        {std::string("Café, \"é ü €\""), ColumnType::Text},
        {Bytes{0x00, 0xFF, 0x0A, 0x2C}, ColumnType::Ole},
        {Bytes{}, ColumnType::Ole},
    };
    for (const auto &[value, type] : cases) {
        const std::string text = csvValue(value);
        // The extra field makes the value end at a comma, so wrong quoting of commas or quotes
        // inside it would shift the fields or break the parse.
        const auto records = parseCsv(text + ",end");
        ASSERT_EQ(records.size(), 1u) << text;
        const Value back = parseCsvValue(records[0].cells[0], type);
        EXPECT_EQ(back, value) << text;
        // == takes -0.0 and 0.0 as equal, so the sign needs its own check.
        if (const auto *d = std::get_if<double>(&value)) {
            EXPECT_EQ(std::signbit(*d), std::signbit(std::get<double>(back))) << text;
        }
    }
    // 12345000 ten-thousandths are 1234.5000, written without the trailing zeros. A date at
    // midnight likewise loses its time part.
    EXPECT_EQ(csvValue(korvane::core::Currency::fromRaw(12345000)), "1234.5");
    EXPECT_EQ(csvValue(DateTime::fromCivil(2024, 1, 2)), "2024-01-02");
    EXPECT_EQ(csvValue(DateTime::fromCivil(2024, 1, 2, 8, 30)), "2024-01-02 08:30:00");
    // OLE data: 0x and lower-case hex, so that no bytes at all stay distinct from null.
    EXPECT_EQ(csvCell(Bytes{0xAB, 0x01}, ColumnType::Ole), "0xab01");
    EXPECT_EQ(csvCell(Bytes{}, ColumnType::Ole), "0x");
}

TEST(CsvRead, badCellsAreRefusedWithTheText)
{
    // Number cases sit just past a limit, such as 2147483648 for a 32-bit integer or a fifth
    // decimal for currency. 2023 is no leap year, so February 29 is refused and not moved to March
    // 1. OLE text needs the 0x prefix and an even number of hex digits.
    const std::pair<const char *, ColumnType> cases[] = {
        {"yes", ColumnType::Bool},
        {"1.5", ColumnType::Int32},
        {"2147483648", ColumnType::Int32},
        {"256", ColumnType::Byte},
        {"-32769", ColumnType::Int16},
        {"1,5", ColumnType::Double},
        {"inf", ColumnType::Double},
        {"", ColumnType::Double},
        {"1.23456", ColumnType::Money},
        {"2023-02-29", ColumnType::DateTime},
        {"2024-13-01", ColumnType::DateTime},
        {"24.12.2024", ColumnType::DateTime},
        {"2024-01-02 24:00:00", ColumnType::DateTime},
        {"abc", ColumnType::Numeric},
        {"00ff", ColumnType::Ole},
        {"0xf", ColumnType::Ole},
        {"0xfg", ColumnType::Ole},
        {"x00", ColumnType::Ole},
    };
    for (const auto &[text, type] : cases)
        EXPECT_THROW(parseCsvValue(CsvCell{text, true}, type), std::invalid_argument)
            << text << " as " << columnTypeName(type);
    // An unquoted empty cell is null for every type, a quoted one is the empty text.
    EXPECT_TRUE(isNull(parseCsvValue(CsvCell{"", false}, ColumnType::Double)));
    EXPECT_EQ(parseCsvValue(CsvCell{"", true}, ColumnType::Text), Value{std::string()});
    // Upper case is accepted for true, for type names and for the 0x prefix with its digits, and a
    // leading plus for integers.
    EXPECT_EQ(parseCsvValue(CsvCell{"TRUE", false}, ColumnType::Bool), Value{true});
    EXPECT_EQ(parseCsvValue(CsvCell{"+7", false}, ColumnType::Int16), Value{std::int64_t{7}});
    EXPECT_EQ(columnTypeFromName("Currency"), ColumnType::Money);
    EXPECT_EQ(columnTypeFromName("yesno"), ColumnType::Bool);
    EXPECT_EQ(parseCsvValue(CsvCell{"0XaB", false}, ColumnType::Ole), Value{Bytes{0xAB}});
    EXPECT_EQ(columnTypeFromName("memo"), ColumnType::Memo);
    EXPECT_EQ(columnTypeFromName("OLE"), ColumnType::Ole);
    // An unknown type name gives nullopt here, while parseColumnTypeSpec throws.
    EXPECT_EQ(columnTypeFromName("binary"), std::nullopt);
}

} // namespace
