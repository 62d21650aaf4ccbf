// korvane-report at its edges: hostile arguments and files that are no network files give a
// usage or open error, never a crash or a hang; long texts and control characters in Name, the
// advice lines and Sign come out as text and never break the JSON.

#include "childprocess.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "netfile/networkfile.h"
#include "networkfixture.h"
#include "programs.h"
#include "tempdir.h"
#include "tools/report/reportoutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace korvane;
using namespace korvane::robust;
using testsupport::Cell;

ChildResult report(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{reportProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildLimits limits;
    limits.wall = std::chrono::milliseconds(30000);
    return runChild(argv, limits,
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
}

// A line that is one JSON object with nothing JSON forbids: raw control characters may not stand
// in a string, and the line must parse in full.
QJsonObject strictJsonObject(const std::string &line)
{
    for (unsigned char c : line)
        if (c < 0x20)
            ADD_FAILURE() << "raw control character " << int(c) << " in a JSON line";
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

// Text a hostile file may hold: every control character (NUL too), quotes, backslashes, the JSON
// line separators U+2028/9, a character outside the BMP and a right-to-left mark.
std::string hostile(std::size_t length)
{
    std::string s;
    for (int c = 0; c < 0x20; ++c)
        s.push_back(static_cast<char>(c));
    s += "\x7f\"\\/\\u0041</script>\xE2\x80\xA8\xE2\x80\xA9\xF0\x9F\x98\x80\xE2\x80\x8F{}[],:";
    std::string out;
    while (out.size() < length)
        out += s;
    // Cut at a character boundary of the UTF-8 text.
    std::size_t cut = length;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
        --cut;
    out.resize(cut);
    return out;
}

class ReportEdges : public ::testing::Test {
protected:
    void SetUp() override { m_file = testsupport::writeNetworkFile(m_dir.file("KOR.ntw")); }
    testsupport::TempDir m_dir;
    std::string m_file;
};

TEST_F(ReportEdges, HostileArgumentsGiveUsageOrOpenErrors)
{
    const std::string folder = m_dir.path();
    const std::string fifo = m_dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = m_dir.file("text.ntw");
    std::ofstream(text) << "Standard Jet DB, or so it says\n";
    const std::string zeros = m_dir.file("zeros.ntw");
    std::ofstream(zeros, std::ios::binary) << std::string(8 * 4096, '\0');
    std::ofstream(m_dir.file("empty.ntw"));

    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--file", m_file, "nosuch"}, 2},
        {{"--file", m_file, "0"}, 2},
        {{"--file", m_file, "25"}, 2},
        {{"--file", m_file, "-1"}, 2},
        {{"--file", m_file, "99999999999999999999999999"}, 2},
        {{"--file", m_file, "2147483648"}, 2},
        {{"--file", m_file, "4294967297"}, 2},
        {{"--file", m_file, ""}, 2},
        {{"--file", m_file, " "}, 2},
        {{"--file", m_file, std::string(10000, '7')}, 2},
        {{"--file", m_file, "1\n2"}, 2},
        {{"--file", m_file}, 2},
        {{"--file"}, 2},
        {{"--file", m_file, "--chart", "Close", "1"}, 2},
        {{"--file", m_file, "--chart", "NoSuchField", "--png", m_dir.file("x.png"), "1"}, 2},
        {{"--file", m_file, "--chart", std::string(10000, 'A'), "--png", m_dir.file("x.png"), "1"},
         2},
        {{"--file", folder, "1"}, 3},
        {{"--file", "/dev/zero", "1"}, 3},
        {{"--file", "/dev/null", "1"}, 3},
        {{"--file", fifo, "1"}, 3},
        {{"--file", m_dir.file("absent.ntw"), "1"}, 3},
        {{"--file", "", "1"}, 2},
        {{"--file", text, "1"}, 3},
        {{"--file", zeros, "1"}, 3},
        {{"--file", m_dir.file("empty.ntw"), "all"}, 3},
        {{"--file", std::string(5000, 'x'), "1"}, 3},
    };
    for (const Case &c : cases) {
        std::string shown;
        for (const std::string &a : c.args)
            shown += " [" + a.substr(0, 40) + (a.size() > 40 ? "...]" : "]");
        const ChildResult r = report(c.args);
        EXPECT_TRUE(r.exited) << shown << ": " << r.describe();
        EXPECT_EQ(r.exitStatus, c.status) << shown << ": " << r.err.substr(0, 500);
        EXPECT_FALSE(r.err.empty()) << shown << ": no message";
        EXPECT_EQ(sanitizerReport(r.err), "") << shown;
    }
}

// Through the file: Jet text fields hold at most 255 characters, so the longest Name and Sign a
// network file can give are that long; the advice gets many long lines.
TEST_F(ReportEdges, ControlCharactersAndLongTextsFromTheFileStayText)
{
    testsupport::NetworkFixture f;
    const std::string name = hostile(255);
    f.idname = {{.id = 1, .name = name}, {.id = 2, .name = "plain"}};
    f.advice = std::vector<testsupport::AdviceRow>{};
    for (int i = 0; i < 40; ++i)
        f.advice->push_back({.id = 1, .advice = hostile(200 + i), .sortnr = i});
    auto stat = testsupport::statSeries(1, testsupport::day(2024, 1, 2), {100, 101, 102});
    stat.back().sign = hostile(255);
    f.stat = stat;
    const std::string file = testsupport::writeNetworkFile(m_dir.file("hostile.ntw"), f);

    for (const bool stats : {false, true}) {
        std::vector<std::string> args{"--file", file, "--json", "1"};
        if (stats)
            args.push_back("--stats");
        const ChildResult r = report(args);
        ASSERT_TRUE(r.exited) << r.describe();
        ASSERT_EQ(r.exitStatus, 0) << r.err.substr(0, 500);
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one JSON line for one instrument";
        const QJsonObject o = strictJsonObject(r.out.substr(0, r.out.find('\n')));
        EXPECT_EQ(o.value("name").toString().toStdString(), name);
        const QJsonArray advice = o.value("advice").toArray();
        ASSERT_EQ(advice.size(), 40);
        EXPECT_EQ(advice.at(39).toString().toStdString(), hostile(239));
    }
    // The plain-text form and the chart take the same texts without failing.
    const ChildResult text = report({"--file", file, "--stats", "1"});
    EXPECT_EQ(text.exitStatus, 0) << text.err.substr(0, 500);
    const ChildResult chart = report({"--file", file, "--png", m_dir.file("c.png"), "1"});
    EXPECT_EQ(chart.exitStatus, 0) << chart.err.substr(0, 500);
}

// Beyond what a text field holds: a 10,000-character memo Name and advice line reach the same
// JSON code as a file's, through tables in memory.
TEST(ReportEdgesInMemory, TenThousandCharacterTextsStayOneJsonLine)
{
    testsupport::NetworkFixture f;
    f.types = {{"IDname.Name", jet::ColumnType::Memo}, {"advice.Advice", jet::ColumnType::Memo}};
    const std::string longText = hostile(10000);
    f.idname = {{.id = 1, .name = longText}};
    f.advice = std::vector<testsupport::AdviceRow>{{.id = 1, .advice = longText, .sortnr = 1}};
    jet::Database db;
    db.tables = testsupport::networkTables(f);
    const auto file = netfile::NetworkFile::fromDatabase(std::move(db));
    const instrument::InstrumentSelection s = instrument::computeSelection(
        *file, instrument::instrumentById(1)->window, 1, {QLocale::c(), false});
    ASSERT_TRUE(s.shown()) << s.problem.toStdString();
    const instrument::StatCellWriter cells(QLocale::c());
    const std::string line = report::selectionJson(s, true, cells);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const QJsonObject o = strictJsonObject(line);
    EXPECT_EQ(o.value("name").toString().toStdString(), longText);
    EXPECT_EQ(o.value("advice").toArray().at(0).toString().toStdString(), longText);
    EXPECT_FALSE(report::selectionText(s, true, cells).empty());
}

} // namespace
