// The report's own pieces: JSON text, instrument names, argument parsing, picture paths.
#include "networkfixture.h"
#include "tools/report/jsontext.h"
#include "tools/report/reportoptions.h"
#include "tools/report/reportoutput.h"
#include "tools/report/reporttrust.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::report;

namespace {

// A JSON text is wrapped in brackets before parsing because QJsonDocument takes only an array or
// object at the top level, while callers also pass bare strings. The value is then element 0. A
// parse error is recorded without stopping the test, and the result is then undefined.
QJsonValue parseValue(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(('[' + json + ']').toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.array().at(0);
}

// Decodes the bytes as UTF-8 and hands over to the QString overload, so both kinds of text go
// through the same parser.
QJsonValue parseValue(const std::string &json)
{
    return parseValue(QString::fromStdString(json));
}

// The selection of an instrument of an in-memory network file with the given STAT rows and no
// IDname rows; the file lives as long as the selection that reads its rows.
struct Selected {
    std::unique_ptr<netfile::NetworkFile> file;
    instrument::InstrumentSelection s;
};
// Runs the real computeSelection over tables that exist only in memory. Moving a Selected moves
// the pointer and not the NetworkFile, so the file keeps its address when the result is returned.
Selected selectionOf(std::vector<testsupport::StatRow> rows, instrument::WindowKind kind, int id,
                     const QLocale &locale = QLocale::c())
{
    testsupport::NetworkFixture f;
    f.stat = std::move(rows);
    // An IDname table that is there but empty, so that no instrument has a name. The null "name"
    // expected in the selection's JSON comes from this.
    f.idname = std::vector<testsupport::IDnameRow>{};
    Selected selected;
    selected.file = netfile::NetworkFile::fromDatabase(
        jet::Database{jet::JetVersion::Jet4, testsupport::networkTables(f)});
    instrument::SelectionOptions options;
    options.locale = locale;
    options.chart = false;
    selected.s = instrument::computeSelection(*selected.file, kind, id, options);
    return selected;
}

// Writes each text with jsonString, reads it back with Qt's parser and compares the two, so the
// escaping is judged by an independent reader.
TEST(JsonString, ReadsBackAsTheSameText)
{
    QString controls;
    // Covers U+0000 to U+001F, the whole range that JSON forbids unescaped inside a string. The
    // QString carries its own length, so the leading NUL does not end it.
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    const QString texts[] = {
        QString(),
        controls,
        QStringLiteral("quote \" backslash \\ slash / del \x7f"),
        QString::fromUtf8("\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88 \xE2\x80\xA8 \xE2\x80\xA9"),
        QString(1'000'000, QLatin1Char('x')) + QStringLiteral("\n\"end\""),
    };
    for (const QString &text : texts) {
        const std::string json = jsonString(text);
        // A raw line feed would split the output line, even where a lenient reader might accept
        // it.
        EXPECT_EQ(json.find('\n'), std::string::npos);
        EXPECT_EQ(parseValue(json).toString(), text);
    }
    // The round trip can't tell an escaped U+2028 from a raw one, since JSON allows both. These
    // two checks therefore fix the exact spelling, with four lower-case hex digits.
    EXPECT_EQ(jsonString(QString(QChar(0x01))), "\"\\u0001\"");
    EXPECT_EQ(jsonString(QString(QChar(0x2028))), "\"\\u2028\"");
}

// A surrogate without its partner has no valid UTF-8 form. Here the high one is followed by "b"
// and the low one ends the text, so neither forms a pair. Each becomes one U+FFFD and the text
// stays four units long.
TEST(JsonString, LoneSurrogateBecomesReplacementCharacter)
{
    const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
    EXPECT_EQ(parseValue(jsonString(text)).toString(),
              QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b") + QChar(0xFFFD));
}

TEST(SelectionJson, MembersInOrderAndOptionalOnesOnlyWhenThere)
{
    Selected selected =
        selectionOf(testsupport::statSeries(16, testsupport::day(2024, 1, 2), {1.5}, "SELL"),
                    instrument::WindowKind::Nyse1, 16);
    instrument::InstrumentSelection &s = selected.s;
    // Has to stop the test on failure, because the next lines dereference the summary and later
    // ones index the first stats row.
    ASSERT_EQ(s.rows, 1u);
    // From here the computed texts are replaced by fixed ones, so that the checks concern how the
    // JSON is written and not how the captions are worded.
    s.summary->frame1Caption = QStringLiteral("caption");
    // The two empty lines in the middle must survive as empty strings. Dropping them would move
    // "d" from the fourth panel to the second.
    s.stopLines = {QStringLiteral("a"), QString(), QString(), QStringLiteral("d")};
    s.stopProblem.clear();
    s.adviceLines = {QString(200'000, QLatin1Char('y')) + QChar(0x07)};
    const instrument::StatCellWriter cells(QLocale::c());

    const std::string line = selectionJson(s, true, cells);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const QJsonObject o = parseValue(line).toObject();
    // The exact count catches a member that is added or lost unnoticed. The cleared stopProblem is
    // not among the twelve.
    EXPECT_EQ(o.keys().size(), 12);
    EXPECT_EQ(o.value("id").toInt(), 16);
    // A missing member would read as undefined, for which isNull() is false, so this also proves
    // that "name" is written.
    EXPECT_TRUE(o.value("name").isNull());
    EXPECT_EQ(o.value("window").toString(), QStringLiteral("Nyse1"));
    EXPECT_EQ(o.value("signal").toString(), QStringLiteral("SELL"));
    EXPECT_EQ(o.value("signalCaption").toString(), QStringLiteral("caption"));
    EXPECT_EQ(o.value("stopLines").toArray().size(), 4);
    EXPECT_EQ(o.value("stopLines").toArray().at(1).toString(), QString());
    EXPECT_EQ(o.value("advice").toArray().at(0).toString(), s.adviceLines.at(0));
    EXPECT_EQ(o.value("stats").toArray().at(0).toArray().size(), 16);
    EXPECT_FALSE(o.contains("stopProblem"));
    EXPECT_TRUE(o.value("values").isObject());
    // Cells are texts already formatted by the StatCellWriter and not JSON numbers: 1.5 arrives as
    // "1.5000" in this window kind.
    EXPECT_EQ(o.value("stats").toArray().at(0).toArray().at(1).toString(),
              QStringLiteral("1.5000"));
    // QJsonObject keeps its keys sorted, so the order of the members can only be checked on the
    // raw line.
    EXPECT_TRUE(line.starts_with("{\"id\":16,\"name\":null,\"window\":\"Nyse1\""));

    // The opposite case of both optional members: a stop problem is set and the statistics are
    // switched off by the second argument.
    s.stopProblem = QStringLiteral("why");
    const QJsonObject withProblem = parseValue(selectionJson(s, false, cells)).toObject();
    EXPECT_EQ(withProblem.value("stopProblem").toString(), QStringLiteral("why"));
    EXPECT_FALSE(withProblem.contains("stats"));
}

// Builds a trust sheet straight from a small equity curve, without a network file, and checks the
// drawdowns worked out by hand below.
TEST(TrustJson, ListsEveryDrawdownBesideTheNamedOnes)
{
    // NetProfit 0 10 7 4 (none) 8 12 11 9 13 10 from Monday 2 March 2020: three drawdowns, the
    // last not recovered.
    const std::optional<double> equity[] = {0, 10, 7, 4, std::nullopt, 8, 12, 11, 9, 13, 10};
    std::vector<instrument::trust::TrustRow> rows;
    for (std::size_t i = 0; i < std::size(equity); ++i) {
        instrument::trust::TrustRow row;
        // One row for each calendar day, so index i falls on 2 March plus i days: the peak of 10
        // at index 1 is 3 March.
        row.date = QDate(2020, 3, 2).addDays(static_cast<qint64>(i));
        row.netProfit = equity[i];
        rows.push_back(row);
    }
    instrument::InstrumentSelection s;
    s.id = 6;
    s.window = instrument::WindowKind::Indx;
    const auto sheet = instrument::trust::trustSheet(rows, instrument::JoinerSet::Long);
    const QJsonObject dd = parseValue(trustJson(s, sheet)).toObject().value("drawdowns").toObject();

    const QJsonArray all = dd.value("all").toArray();
    ASSERT_EQ(all.size(), 3);
    // From the peak of 10 on 3 March down to 4 on 5 March gives depth 6. The 8 on 7 March is still
    // below the peak, so recovery waits for the 12 on 8 March, five days after the peak. The row
    // without a value lies inside that span and does not shorten it.
    EXPECT_EQ(all.at(0).toObject(), QJsonObject({{"depth", 6},
                                                 {"length", 5},
                                                 {"peak", "2020-03-03"},
                                                 {"trough", "2020-03-05"},
                                                 {"recovery", "2020-03-08"}}));
    // The 12 that ended the first drawdown is the peak of this one: 12 to 9 is depth 3, and 13 on
    // 11 March recovers it after three days.
    EXPECT_EQ(all.at(1).toObject(), QJsonObject({{"depth", 3},
                                                 {"length", 3},
                                                 {"peak", "2020-03-08"},
                                                 {"trough", "2020-03-10"},
                                                 {"recovery", "2020-03-11"}}));
    // The rows end at 10, below the peak of 13, so recovery is null and the length runs only to
    // the last row.
    EXPECT_EQ(all.at(2).toObject(), QJsonObject({{"depth", 3},
                                                 {"length", 1},
                                                 {"peak", "2020-03-11"},
                                                 {"trough", "2020-03-12"},
                                                 {"recovery", QJsonValue::Null}}));
    // The members that were there before stay as they were.
    EXPECT_EQ(dd.value("count").toInt(), 3);
    // The first drawdown is both the deepest (6 against 3 and 3) and the longest (5 against 3 and
    // 1), so two members name the same entry. The current one is the unrecovered last.
    EXPECT_EQ(dd.value("worst"), all.at(0));
    EXPECT_EQ(dd.value("longest"), all.at(0));
    EXPECT_EQ(dd.value("current"), all.at(2));
    EXPECT_EQ(dd.value("rowsWithoutNetProfit").toInt(), 1);
}

TEST(StatCsv, QuotesCellsWithTheLocalesCommas)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    std::vector<testsupport::StatRow> rows =
        testsupport::statSeries(6, testsupport::day(1998, 1, 2), {1234.5});
    rows[0].sign = "say \"B\"";
    const Selected selected = selectionOf(rows, instrument::WindowKind::Indx, 6, german);
    const instrument::InstrumentSelection &s = selected.s;
    const QString csv = QString::fromStdString(statCsv(s, instrument::StatCellWriter(german)));
    EXPECT_TRUE(csv.split('\n').at(1).startsWith(
        QStringLiteral("02.01.1998,\"1234,50\",\"say \"\"B\"\"\",")))
        << csv.toStdString();
    EXPECT_TRUE(csv.startsWith(QStringLiteral("Date,Close,Sign,DailyProfit,NetProfit,")));
}

// Accepts an id, a caption, a name or a menu name starting with "mnu", with surrounding blanks and
// letter case ignored.
TEST(InstrumentIdFromText, IdsCaptionsAndNamesWithoutRegardToCase)
{
    const std::pair<const char *, int> known[] = {
        {"8", 8},       {"24", 24},   {"S&P 500", 8},          {"s&p 500", 8},
        {"SP500", 8},   {"sp500", 8}, {"US$-DM", 1},           {"dem", 1},
        {"US$-DEM", 1}, {"IBM", 16},  {"mnuIBM", 16},          {" ibm ", 16},
        {"XON", 17},    {"KO", 13},   {"AU$-US$", 5},          {"ALL Ordinaries", 11},
        {"aord", 11},   {"CHF", 12},  {"Microsoft Corp.", 24},
    };
    for (const auto &[text, id] : known)
        EXPECT_EQ(instrumentIdFromText(QString::fromUtf8(text)), id) << text;
    // 0 and 25 lie just outside the ids 1 to 24. 4294967304 is 2^32 + 8 and would pass for id 8 if
    // it were cut to 32 bits. The fullwidth digit shows that only ASCII digits count.
    const char *unknown[] = {
        "0",          "25",  "-1",  "",    " ",           "99999999999999999999",
        "4294967304", "1.0", "abc", "mnu", "\xEF\xBC\x98" /* fullwidth 8 */};
    for (const char *text : unknown)
        EXPECT_FALSE(instrumentIdFromText(QString::fromUtf8(text))) << text;
}

// Only a dot inside the last path component, and not at its start, begins an extension. So
// "out.d/chart" has none, "a.b.png" splits at its last dot, and ".png" is a whole name that gets
// the id at its end.
TEST(PngPathFor, IdBeforeTheExtensionOnlyWithSeveral)
{
    EXPECT_EQ(pngPathFor("out/chart.png", 8, false), QStringLiteral("out/chart.png"));
    EXPECT_EQ(pngPathFor("out/chart.png", 8, true), QStringLiteral("out/chart-8.png"));
    EXPECT_EQ(pngPathFor("out.d/chart", 8, true), QStringLiteral("out.d/chart-8"));
    EXPECT_EQ(pngPathFor("a.b.png", 12, true), QStringLiteral("a.b-12.png"));
    EXPECT_EQ(pngPathFor("dir/.png", 3, true), QStringLiteral("dir/.png-3"));
}

TEST(ParseReportArguments, Accepted)
{
    auto parsed = parseReportArguments({"--json", "--stats", "--file=x.ntw", "all"});
    // std::get throws when the variant holds the other type, so the type is asserted first.
    ASSERT_TRUE(std::holds_alternative<ReportOptions>(parsed));
    const ReportOptions all = std::get<ReportOptions>(parsed);
    EXPECT_TRUE(all.json && all.stats);
    EXPECT_EQ(all.file, QStringLiteral("x.ntw"));
    // "all" stands for the 24 ids in ascending order. The size has to be right before the loop
    // indexes them.
    ASSERT_EQ(all.ids.size(), 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(all.ids[i], i + 1);

    parsed = parseReportArguments({"--png", "c.png", "--chart", "hitratio", "S&P 500", "--", "-x"});
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)); // "-x" after "--" is an instrument
    parsed = parseReportArguments({"--png", "c.png", "--chart", "hitratio", "S&P 500", "IBM"});
    ASSERT_TRUE(std::holds_alternative<ReportOptions>(parsed));
    const ReportOptions chart = std::get<ReportOptions>(parsed);
    // The field was given as "hitratio" and comes back in its proper spelling, so later code need
    // not ignore case.
    EXPECT_EQ(chart.chartField, QStringLiteral("HitRatio"));
    EXPECT_EQ(chart.pngPath, QStringLiteral("c.png"));
    // The ids keep the order of the arguments.
    EXPECT_EQ(chart.ids, (std::vector<int>{8, 16}));
}

// Each case pairs a command line with a fragment that its message must contain, so the rest of the
// wording may change freely.
TEST(ParseReportArguments, UsageErrors)
{
    // "-1" is taken for an option because of its dash, while "25" gets as far as the instrument
    // lookup. "--file" fails both with no value following and with an empty one. "Volume" is no
    // field at all, whereas "date" and "Sign" are fields that cannot be drawn.
    const std::pair<QStringList, const char *> cases[] = {
        {{}, "instrument"},
        {{"25"}, "unknown instrument"},
        {{""}, "unknown instrument"},
        {{"-1"}, "unknown option"},
        {{"--nope", "8"}, "unknown option"},
        {{"8", "--file"}, "--file"},
        {{"--file=", "8"}, "--file"},
        {{"--png"}, "--png"},
        {{"--chart", "HitRatio", "8"}, "--png"},
        {{"--png", "c.png", "--chart", "Volume", "8"}, "Volume"},
        {{"--png", "c.png", "--chart", "date", "8"}, "No Graph For This Data Set"},
        {{"--png", "c.png", "--chart", "Sign", "8"}, "No Graph For This Data Set"},
    };
    for (const auto &[args, text] : cases) {
        const auto parsed = parseReportArguments(args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << args.join(' ').toStdString();
        const UsageError &error = std::get<UsageError>(parsed);
        EXPECT_TRUE(error.message.contains(QString::fromUtf8(text))) << error.message.toStdString();
        EXPECT_EQ(error.status, exitUsage);
        // The refusal is the program's own message, not a misuse of the command.
        EXPECT_EQ(error.showUsage, error.message != QStringLiteral("No Graph For This Data Set"));
    }
}

} // namespace
