// korvane-ntw as a script uses it: failed output, what --out may replace, dump and write giving
// the same file again, empty lines, and the conventions of its command line.
#include "jet/csv.h"
#include "ntwrun.h"
#include "tests/support/externalreaders.h"
#include "tests/support/filebytes.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace korvane;
using namespace korvane::testsupport;
using jet::ColumnType;
using jet::Value;

namespace {

// korvane-ntw with its standard output on a device that is always full.
CommandResult ntwIntoFullDevice(std::vector<std::string> args)
{
    // The word after the script becomes $0 and the rest become "$@", so the arguments pass through
    // unsplit. Because of exec the shell is gone, and the exit status and error text are the
    // program's own.
    args.insert(args.begin(), {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full", KORVANE_NTW});
    return runCommand(args);
}

// Splits at '\n' and adds nothing for the newline that ends the text: "a\n\n" gives "a" and "". A
// '\r' would stay in its line.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Every table of file dumped into folder as NAME.csv; the dumps by table name.
std::map<std::string, std::string> dumpAll(const std::string &file, const std::string &folder)
{
    std::map<std::string, std::string> dumps;
    // Without a table name, dump prints the names of the tables, one on a line, and these drive
    // the loop below.
    const CommandResult list = ntw({"dump", file});
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a
    // result can't do.
    EXPECT_EQ(list.exitCode, 0) << list.err;
    for (const std::string &table : lines(list.out)) {
        const CommandResult dump = ntw({"dump", file, table});
        EXPECT_EQ(dump.exitCode, 0) << table << ": " << dump.err;
        // The file name is what tells write --from the name of the table, so the folder can be fed
        // straight back to it.
        writeText(folder + "/" + table + ".csv", dump.out);
        dumps[table] = dump.out;
    }
    return dumps;
}

// Names directly inside folder, without descending. A set, because a directory is listed in no
// fixed order and two snapshots must compare equal.
std::set<std::string> entries(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// What stands at --out, made by make (false with a reason when the system refuses).
struct NotRegularCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores. The test body also compares it to recognise the link.
    const char *name;
    // Returns true once path exists. The device case alone fills why; a refusal in another case
    // skips the test with an empty reason.
    bool (*make)(const std::string &path, std::string &why);
};

const NotRegularCase notRegularCases[] = {
    {"CharacterDevice",
     [](const std::string &path, std::string &why) {
         // /dev/null's numbers, as `mknod x c 1 3`.
         if (::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
             return true;
         // Making a device node needs privileges on most systems, so an ordinary account usually
         // ends here and the test is skipped.
         why = std::string("mknod: ") + std::strerror(errno);
         return false;
     }},
    {"Fifo",
     [](const std::string &path, std::string &) { return ::mkfifo(path.c_str(), 0644) == 0; }},
    {"Folder", [](const std::string &path,
                  std::string &) { return std::filesystem::create_directory(path); }},
    {"LinkToARegularFile",
     [](const std::string &path, std::string &) {
         // The link's goal lies in the same folder and is made before the folder is listed, so it
         // belongs to the expected entries.
         writeText(path + ".real", "real");
         return ::symlink((path + ".real").c_str(), path.c_str()) == 0;
     }},
};

class NtwNotRegularOut : public ::testing::TestWithParam<NotRegularCase> {};

// demo and write refuse an --out that is not a regular file before writing anything: it stays
// as it was and nothing appears beside it.
TEST_P(NtwNotRegularOut, isRefusedWithStatus1)
{
    TempDir dir;
    // A valid input folder, so that write has no reason to stop other than the state of its
    // target.
    std::filesystem::create_directory(dir.file("csv"));
    writeText(dir.file("csv/Version.csv"), "VerNo\n1.100\n");
    const std::string target = dir.file("out.ntw");
    std::string why;
    if (!GetParam().make(target, why))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here: " << why;
    // lstat looks at the link itself. With stat, the link case would describe the regular file
    // behind it and a replaced link could go unnoticed.
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    // Taken after make has run, so the list holds csv, out.ntw and, for the link, out.ntw.real. A
    // temporary file left by either command would be an extra name.
    const auto names = entries(dir.path());
    const std::vector<std::vector<std::string>> commands = {
        {"demo", "--out", target, "--years", "1"},
        {"write", "--from", dir.file("csv"), "--out", target},
    };
    for (const auto &args : commands) {
        const CommandResult r = ntw(args);
        // Status 1 stands for output that cannot be written, as against 2 for a bad command line
        // and 3 for bad input.
        EXPECT_EQ(r.exitCode, 1) << args[0];
        // Compared whole, so a second message or a different wording fails too.
        EXPECT_EQ(r.err, "korvane-ntw: " + target + " is not a regular file\n") << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        struct stat after {};
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        // st_mode holds the file type as well as the permissions, so a pipe turned into a regular
        // file shows here.
        EXPECT_EQ(after.st_mode, before.st_mode) << args[0];
        // The same inode means the object was left in place, not removed and made again with the
        // same type.
        EXPECT_EQ(after.st_ino, before.st_ino) << args[0];
        // The device numbers matter for the character device: a node with the same mode could
        // still lead to another device.
        EXPECT_EQ(after.st_rdev, before.st_rdev) << args[0];
        EXPECT_EQ(entries(dir.path()), names) << args[0];
    }
    if (std::string(GetParam().name) == "LinkToARegularFile") {
        // Writing through the link would leave the link's own lstat data alike, so the file behind
        // it is read as well.
        EXPECT_EQ(readBytes(target + ".real"), "real");
    }
}

// Names the runs after their case, for example Cases/NtwNotRegularOut.isRefusedWithStatus1/Fifo,
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, NtwNotRegularOut, ::testing::ValuesIn(notRegularCases),
                         [](const auto &test) { return std::string(test.param.name); });

// A regular file at --out is replaced whole, or not at all when writing fails midway: a later
// CSV file with a bad cell after pages were written, and a file size limit (the disk as good as
// full). Either way no temporary file stays behind.
TEST(NtwOutput, aRegularFileIsReplacedWholeOrNotAtAll)
{
    TempDir dir;
    const std::string target = dir.file("KOR.ntw");
    // What is replaced need not be a database: being a regular file is enough.
    writeText(target, "an old file, not a network file");
    const CommandResult made =
        ntw({"demo", "--out", target, "--end", "2024-03-15", "--years", "1"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(ntw({"dump", target}).out, "STAT\nadvice\nIDname\nVersion\n");
    // The default format is Jet 4 with pages of 4096 bytes, so a complete file is a whole number
    // of them.
    EXPECT_EQ(std::filesystem::file_size(target) % 4096, 0u);
    // From here on the demo database is the old file, and both failures below must leave exactly
    // these bytes.
    const std::string old = readBytes(target);

    const std::string csv = dir.file("csv");
    std::filesystem::create_directory(csv);
    std::string stat = "id,Date,Close\n";
    // The ids run from 1 to 24 and start over: i = 23 gives 24, i = 24 gives 1. The closes go from
    // 0.5 to 999.5, so STAT is good input and the failure has to come from Version.csv.
    for (int i = 0; i < 1000; ++i)
        stat += std::to_string(i % 24 + 1) + ",2024-01-02," + std::to_string(i) + ".5\n";
    writeText(csv + "/STAT.csv", stat);
    writeText(csv + "/Version.csv", "VerNo\n" + std::string(300, 'x') + "\n");
    // The complete list of what may stand in the folder after a failure. A forgotten temporary
    // file would be a third name.
    const std::set<std::string> names = {"KOR.ntw", "csv"};

    const CommandResult badInput = ntw({"write", "--from", csv, "--out", target});
    EXPECT_EQ(badInput.exitCode, 3) << badInput.err;
    EXPECT_NE(badInput.err.find("Version.csv:2:"), std::string::npos) << badInput.err;
    // The old file is intact although the rows of STAT had been accepted before the bad cell was
    // met.
    EXPECT_EQ(readBytes(target), old);
    EXPECT_EQ(entries(dir.path()), names);

    // SIGXFSZ ignored, so that the write fails with EFBIG instead of killing the program.
    const CommandResult tooLarge =
        runCommand({"sh", "-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"", KORVANE_NTW,
                    "demo", "--out", target, "--years", "3"});
    // POSIX counts ulimit -f in blocks of 512 bytes, so 64 allows 32768 bytes, far less than three
    // years of rows for 24 instruments. Both the limit and the ignored signal survive exec, so
    // they hold in the program itself.
    EXPECT_EQ(tooLarge.exitCode, 1) << tooLarge.err;
    EXPECT_EQ(tooLarge.err, "korvane-ntw: cannot write " + target + ": File too large\n");
    EXPECT_EQ(readBytes(target), old);
    EXPECT_EQ(entries(dir.path()), names);
}

TEST(NtwOutput, aFailedWriteOfStandardOutputEndsWithAMessageAndStatus1)
{
    TempDir dir;
    const std::string demo = dir.file("demo.ntw");
    // This file is made with a working standard output, since the dump cases below need a readable
    // database to get as far as printing.
    ASSERT_EQ(ntw({"demo", "--out", demo, "--end", "2024-03-15", "--years", "1"}).exitCode, 0);
    std::filesystem::create_directory(dir.file("csv"));
    writeText(dir.file("csv/Version.csv"), "VerNo\n1.100\n");
    // Long and short outputs both matter. A dump of STAT can fail while rows are still being
    // printed, whereas a line such as the version usually sits in a buffer until the program ends,
    // so its error shows only if the last flush is checked.
    const std::vector<std::vector<std::string>> cases = {
        {"dump", demo, "STAT"},
        {"dump", demo},
        {"demo", "--out", dir.file("again.ntw"), "--years", "1"},
        {"write", "--from", dir.file("csv"), "--out", dir.file("written.ntw")},
        {"--help"},
        {"--version"},
        {"dump", "--help"},
    };
    for (const auto &args : cases) {
        const CommandResult r = ntwIntoFullDevice(args);
        // The same status for --help and --version, which end with 0 when their text can be
        // delivered.
        EXPECT_EQ(r.exitCode, 1) << args[0] << " " << args.back();
        EXPECT_NE(r.err.find("korvane-ntw: cannot write standard output: No space left on device"),
                  std::string::npos)
            << r.err;
    }
}

// The demo file and hand-made files with every type the writer stores: dump, write what it gave,
// dump again, in both formats. The typed header carries each column's type and text length.
TEST(NtwRoundTrip, dumpThenWriteGivesTheSameTablesAgain)
{
    for (const jet::JetVersion format : {jet::JetVersion::Jet4, jet::JetVersion::Jet3}) {
        const bool jet4 = format == jet::JetVersion::Jet4;
        const std::string formatName = jet4 ? "jet4" : "jet3";
        SCOPED_TRACE(formatName);
        // A new folder for each format, because both rounds use the same file names.
        TempDir dir;

        const std::string demo = dir.file("demo.ntw");
        ASSERT_EQ(ntw({"demo", "--out", demo, "--format", formatName, "--end", "2024-03-15",
                       "--years", "1"})
                      .exitCode,
                  0);

        NetworkFixture f;
        f.format = format;
        // Overrides the types these columns otherwise get: Close becomes a currency where the demo
        // file has a double, and NewTrainDate a text, so that it can hold "soon". The round trip
        // must take the types from the header, not from the column names.
        f.types = {{"STAT.Close", ColumnType::Money}, {"IDname.NewTrainDate", ColumnType::Text}};
        // Cell{} is a missing value, which has to come back as missing and not as an empty text.
        f.idname = {{1, "US$-DEM", true, "soon"}, {2, "US$-JPY", false, Cell{}}};
        f.versions = std::vector<Cell>{Cell{}}; // one row whose VerNo has no value
        // The length of x is in bytes. Jet 4 stores two bytes for a character and Jet 3 one, so 40
        // and 20 both mean 20 characters, and the header checked below says text(20) in either
        // format.
        std::vector<jet::ColumnDef> columns = {
            {"b", ColumnType::Byte},
            {"i", ColumnType::Int16},
            {"l", ColumnType::Int32},
            {"c", ColumnType::Money},
            {"s", ColumnType::Float},
            {"d", ColumnType::Double},
            {"t", ColumnType::DateTime},
            {"x", ColumnType::Text, static_cast<std::uint16_t>(jet4 ? 40 : 20)},
            {"m", ColumnType::Memo},
            {"o", ColumnType::Ole},
            {"y", ColumnType::Bool},
        };
        // Long enough for a chain of long-value pages in either format.
        std::string memo;
        // Commas, quotes and a line break inside the value force the CSV quoting to work across
        // lines. The characters é and € take several bytes in UTF-8 but exist in Windows-1252 too,
        // so they suit both formats.
        while (memo.size() < 9000)
            memo += "memo, \"quoted\"\r\nline é € ";
        jet::Bytes blob;
        for (int i = 0; i < 5000; ++i)
            blob.push_back(static_cast<std::uint8_t>(i * 7 % 251));
        // Row 1 holds the low ends and long values, row 2 the high ends and empty values, row 3
        // missing ones. A single is written as double(0.15f), the value a float really holds,
        // because plain 0.15 would not come back equal. A yes/no column cannot be null, so row 3
        // says false there.
        std::vector<std::vector<Value>> rows = {
            {std::int64_t{0}, std::int64_t{-32768}, std::int64_t{std::numeric_limits<int>::min()},
             core::Currency::fromRaw(std::numeric_limits<std::int64_t>::min()), double(0.15f),
             1e-300, day(100, 1, 1), "a,b \"q\"\nline", memo, blob, true},
            {std::int64_t{255}, std::int64_t{32767}, std::int64_t{std::numeric_limits<int>::max()},
             core::Currency::fromRaw(std::numeric_limits<std::int64_t>::max()), double(-3.4e38f),
             -0.0, jet::DateTime::fromCivil(2024, 2, 29, 12, 0, 0, 250), std::string(),
             std::string(), jet::Bytes{}, false},
            {Value{}, Value{}, Value{}, Value{}, Value{}, Value{}, day(9999, 12, 31, 23, 59, 59),
             Value{}, std::string("short"), Value{}, false},
        };
        if (jet4) {
            // Precision 18 and scale 4. The first value fills all 18 digits, as
            // -12345678901234.5678, and the second is the smallest step, 0.0001.
            columns.push_back({"n", ColumnType::Numeric, 0, 18, 4});
            rows[0].push_back(jet::Decimal{-123456789012345678, 4});
            rows[1].push_back(jet::Decimal{1, 4});
            rows[2].push_back(Value{});
        }
        // Built after the optional decimal column was added, so that columns and rows have the
        // same number of fields in both formats.
        jet::Table every("Every", columns);
        for (const auto &row : rows)
            every.appendRow(row);
        f.extraTables = {every};
        const std::string handMade = writeNetworkFile(dir.file("hand.ntw"), f);

        for (const std::string &file : {demo, handMade}) {
            SCOPED_TRACE(file);
            // Separate folders for the two dumps, so the second cannot pass by finding files of
            // the first.
            const std::string first = file + ".csv", second = file + ".again.csv";
            std::filesystem::create_directory(first);
            std::filesystem::create_directory(second);
            const auto dumps = dumpAll(file, first);
            // The demo has the four network tables, the hand-made file has Every as well. Without
            // the count, a listing that lost a table would still agree with itself.
            ASSERT_EQ(dumps.size(), file == demo ? 4u : 5u);
            const std::string rewritten = file + ".again";
            const CommandResult w =
                ntw({"write", "--format", formatName, "--from", first, "--out", rewritten});
            ASSERT_EQ(w.exitCode, 0) << w.err;
            // Compares header and rows as text, table by table. The map sorts by name, so the
            // order of the tables is not part of this check.
            EXPECT_EQ(dumpAll(rewritten, second), dumps);
        }
        // The headers say what each column is.
        const std::map<std::string, std::string> hand = dumpAll(handMade, dir.file("hand.ntw.csv"));
        // rfind with position 0 can match only at the start, so a result of 0 means that the line
        // begins with this text.
        EXPECT_EQ(
            lines(hand.at("STAT"))[0].rfind("id:long,Date:datetime,Close:currency,Sign:text(", 0),
            0u);
        // The header line, then an empty line for the one row without a value.
        EXPECT_EQ(hand.at("Version"), "VerNo:text(255)\n\n");
        // The decimal's type contains a comma, so its header field is quoted like any other CSV
        // field.
        EXPECT_EQ(lines(hand.at("Every"))[0],
                  std::string("b:byte,i:integer,l:long,c:currency,s:single,d:double,t:datetime,"
                              "x:text(20),m:memo,o:ole,y:yesno") +
                      (jet4 ? ",\"n:decimal(18,4)\"" : ""));
        EXPECT_NE(hand.at("IDname").find("\n1,US$-DEM,true,soon\n"), std::string::npos);
        // OLE data as 0x and hex digits; no bytes at all as 0x alone.
        EXPECT_NE(hand.at("Every").find(",0x00070e15"), std::string::npos);
        // The second row: an empty text and an empty memo are written as two quotes, which keeps
        // them apart from missing values, written as nothing between the commas.
        EXPECT_NE(hand.at("Every").find(",\"\",\"\",0x,false"), std::string::npos);
        // The same two columns in the demo file, where no type was overridden: Close is a double
        // here.
        const CommandResult stat = ntw({"dump", demo, "STAT"});
        EXPECT_EQ(lines(stat.out)[0].rfind("id:long,Date:datetime,Close:double,Sign:text(10),", 0),
                  0u);
    }
}

// Files made by Access: every table dumped, written into a new file of the same format and
// dumped again gives the same schema and cells, memo and OLE values included; mdb-export reads
// the same from both files.
TEST(NtwRoundTrip, realAccessFilesGiveTheSameTablesAgain)
{
    const std::string realdb = KORVANE_REALDB_DIR;
    if (!std::filesystem::is_directory(realdb))
        GTEST_SKIP() << "the real database folder " << realdb << " is absent";
    // The table count guards against a listing that comes out short, and the format must be that
    // of the source for the types to carry over.
    const struct {
        const char *file;
        const char *format;
        std::size_t tables;
    } cases[] = {{"nwind.mdb", "jet3", 9}, {"DateTestDatabase.mdb", "jet4", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string source = realdb + "/" + c.file;
        TempDir dir;
        const std::string first = dir.file("first"), second = dir.file("second");
        std::filesystem::create_directory(first);
        std::filesystem::create_directory(second);
        const auto dumps = dumpAll(source, first);
        ASSERT_EQ(dumps.size(), c.tables);
        const std::string rewritten = dir.file("rewritten.mdb");
        const CommandResult w =
            ntw({"write", "--format", c.format, "--from", first, "--out", rewritten});
        ASSERT_EQ(w.exitCode, 0) << w.err;
        EXPECT_EQ(dumpAll(rewritten, second), dumps);
        for (const auto &[table, dump] : dumps) {
            // Binary values as hex and missing ones as NULL, so that neither unprintable bytes nor
            // a null turned into an empty text can hide a difference.
            const auto exported = [&](const std::string &file) {
                return runCommand({"mdb-export", "-b", "hex", "-0", "NULL", file, table});
            };
            const CommandResult original = exported(source), again = exported(rewritten);
            ASSERT_EQ(again.exitCode, 0) << table;
            EXPECT_EQ(again.err, "") << table;
            // EXPECT_TRUE on the comparison reports just the table's name. EXPECT_EQ would print
            // both exports in full.
            EXPECT_TRUE(again.out == original.out) << table << " differs in mdb-export";
        }
    }
}

// An empty line is the row of a one-field table whose value is missing; in a wider table, or
// where the header should be, it is an error naming its line.
TEST(NtwWrite, emptyLinesAreRowsOfOneFieldTablesAndErrorsElsewhere)
{
    TempDir dir;
    const std::string in = dir.file("in");
    std::filesystem::create_directory(in);
    writeText(in + "/Version.csv", "VerNo\n\n");
    // Three rows with CRLF line ends: missing, 7, missing. The last "\r\n" ends the third row and
    // does not begin a fourth. The dump below gives the same rows with plain '\n'.
    writeText(in + "/One.csv", "v:long\r\n\r\n7\r\n\r\n");
    const std::string out = dir.file("out.ntw");
    const CommandResult w = ntw({"write", "--from", in, "--out", out});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    // VerNo came without a type and is dumped with the default one, while One keeps the long its
    // header asked for.
    EXPECT_EQ(ntw({"dump", out, "Version"}).out, "VerNo:text(255)\n\n");
    EXPECT_EQ(ntw({"dump", out, "One"}).out, "v:long\n\n7\n\n");
}

TEST(NtwWrite, badInputNamesFileAndLineOnce)
{
    struct Case {
        const char *file;
        // A std::string, because one of the texts is put together at run time.
        std::string text;
        const char *message;
    };
    const Case cases[] = {
        {"STAT.csv", "id,Date,Close\n1,2024-01-02,1.5\n2,2024-01-03,1;5\n",
         "STAT.csv:3: field Close: \"1;5\" is not a number"},
        {"STAT.csv", "id,Date\n1,2024-02-30\n",
         "STAT.csv:2: field Date: \"2024-02-30\" is not a date"},
        {"advice.csv", "id,Advice\n1,\"a\n\nb\",x\n", "advice.csv:2: 3 fields, the header has 2"},
        {"advice.csv", "id,Advice\n1,\"never closed\n",
         "advice.csv:2: quoted field is never closed"},
        {"IDname.csv", "Key,Name\n1,x\n", "IDname.csv: no field ID, the key of index IDIDX"},
        {"IDname.csv", "ID,NewTraining\n1,yes\n",
         "IDname.csv:2: field NewTraining: \"yes\" is not true or false"},
        {"Other.csv", "a:money\n1\n", "Other.csv:1: type \"money\": unknown"},
        {"Other.csv", "a:text(256)\nx\n",
         "Other.csv:1: type \"text(256)\": a text holds 1 to 255 characters"},
        {"Version.csv", "VerNo\n" + std::string(300, 'x') + "\n",
         "Version.csv:2: table Version, row 1, column VerNo: text of 300 characters"},
        {"STAT.csv", "id,Close\n1,1.5\n\n2,2.5\n",
         "STAT.csv:3: empty line: the header has 2 fields"},
        {"STAT.csv", "id,Close\n1,1.5\n\n", "STAT.csv:3: empty line: the header has 2 fields"},
        {"Version.csv", "\nVerNo\n1.100\n",
         "Version.csv:1: empty line: the first line must name the fields"},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so that the file under test is the only CSV file write finds
        // there.
        TempDir dir;
        writeText(dir.file(c.file), c.text);
        const std::string out = dir.file("out.mdb");
        const auto r = ntw({"write", "--from", dir.path(), "--out", out});
        EXPECT_EQ(r.exitCode, 3) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The position is already given as NAME.csv:LINE:, and this catches a message that adds it
        // again in words.
        EXPECT_EQ(r.err.find(": line "), std::string::npos) << "the line named twice: " << r.err;
        // There was no file at --out before, so a failed write must not leave one.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(NtwConventions, helpVersionOptionsAndExitStatuses)
{
    TempDir dir;
    const std::string demo = dir.file("demo.ntw");
    // --name=value as well as --name value.
    const CommandResult made =
        ntw({"demo", "--out=" + demo, "--end=2024-03-15", "--years", "1", "--seed=0"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // A folder without CSV files, for the case in which write has nothing to read.
    std::filesystem::create_directory(dir.file("empty"));
    {
        // Two of the three pages a Jet file needs at least.
        std::ifstream in(demo, std::ios::binary);
        std::string head(2 * 4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        writeText(dir.file("short.ntw"), head);
    }

    // onStdout and onStderr are parts of the expected text. An empty one matches whatever was
    // printed, so a failing case does not restrict standard output.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *onStdout;
        const char *onStderr;
    };
    // Status 2 is a mistake in the arguments, including a table the file does not have; 3 is input
    // that can't be read or used; 1 is output that can't be created. 18446744073709551615 is 2^64
    // - 1, so one more must be refused and not wrap round to 0. A sign, as in +3, is refused too.
    // In the lists of dates a month 13, a trailing comma, a space and an empty list are each an
    // error, and the message quotes the whole list.
    const Case cases[] = {
        {{"--help"}, 0, "usage: korvane-ntw COMMAND", ""},
        {{"-h"}, 0, "korvane-ntw dump FILE [TABLE]", ""},
        {{"--version"}, 0, "korvane-ntw 1.100\n", ""},
        {{"write", "--help"}, 0, "usage: korvane-ntw write", ""},
        {{"demo", "--out", "x.ntw", "-h"}, 0, "usage: korvane-ntw demo", ""},
        {{"dump", "--help"}, 0, "usage: korvane-ntw dump", ""},
        {{}, 2, "", "usage: korvane-ntw"},
        {{"frobnicate"}, 2, "", "korvane-ntw: unknown command frobnicate\n"},
        {{"--frobnicate"}, 2, "", "korvane-ntw: unknown option --frobnicate\n"},
        {{"demo", "--out", dir.file("n.ntw"), "--seed", "-1"},
         2,
         "",
         "--seed must be a whole number from 0 to 18446744073709551615, not -1"},
        {{"demo", "--out", dir.file("n.ntw"), "--seed=18446744073709551616"},
         2,
         "",
         "--seed must be a whole number"},
        {{"demo", "--out", dir.file("n.ntw"), "--years", "0"}, 2, "", "from 1 to 200, not 0"},
        {{"demo", "--out", dir.file("n.ntw"), "--years=+3"}, 2, "", "from 1 to 200, not +3"},
        {{"demo", "--out", dir.file("n.ntw"), "--retrain-at", "2026-01-05,2026-13-01"},
         2,
         "",
         "--retrain-at must be dates YYYY-MM-DD separated by commas, not "
         "\"2026-01-05,2026-13-01\""},
        {{"demo", "--out", dir.file("n.ntw"), "--retrain-at=2026-01-05,"},
         2,
         "",
         "not \"2026-01-05,\""},
        {{"demo", "--out", dir.file("n.ntw"), "--retrain-at", "2026-01-05, 2026-02-02"},
         2,
         "",
         "--retrain-at must be dates"},
        {{"demo", "--out", dir.file("n.ntw"), "--retrain-at="},
         2,
         "",
         "--retrain-at must be dates"},
        {{"demo", "--out"}, 2, "", "demo: --out needs a value"},
        {{"demo", "--out", dir.file("n.ntw"), "--bogus=1"}, 2, "", "demo: unknown option --bogus"},
        {{"write", "--from", dir.file("empty")}, 2, "", "--from DIR and --out FILE are required"},
        {{"dump"}, 2, "", "dump: name a FILE"},
        {{"dump", demo, "NoSuch"}, 2, "", "dump: no table NoSuch in "},
        {{"dump", dir.path()}, 3, "", "it is a folder, not a file"},
        {{"dump", dir.file("none.ntw")}, 3, "", "the file does not exist"},
        {{"dump", dir.file("short.ntw")}, 3, "", "it is too small to be a database"},
        {{"write", "--from", dir.file("empty"), "--out", dir.file("o.ntw")},
         3,
         "",
         "no .csv file in"},
        {{"write", "--from", dir.file("none"), "--out", dir.file("o.ntw")},
         3,
         "",
         "does not exist"},
        {{"demo", "--out", dir.file("no/such/folder.ntw"), "--years", "1"}, 1, "", "cannot create"},
    };
    for (const Case &c : cases) {
        const CommandResult r = ntw(c.args);
        std::string shown;
        for (const std::string &a : c.args)
            shown += a + " ";
        EXPECT_EQ(r.exitCode, c.status) << shown << "\n" << r.err;
        EXPECT_NE(r.out.find(c.onStdout), std::string::npos) << shown << "\n" << r.out;
        EXPECT_NE(r.err.find(c.onStderr), std::string::npos) << shown << "\n" << r.err;
        // Success must be silent on standard error, which the empty onStderr alone would not
        // check.
        if (c.status == 0) {
            EXPECT_EQ(r.err, "") << shown;
        }
    }
    // After "--" a name that starts with '-' is a file, down to the reader process.
    std::filesystem::copy_file(demo, dir.file("-dash.ntw"));
    // The name has to start with '-', which a full path cannot, so the program must run inside the
    // folder. The working directory belongs to the whole process and is restored before the first
    // check.
    const auto workingDir = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const CommandResult dash = ntw({"dump", "--", "-dash.ntw"});
    const CommandResult dashTable = ntw({"dump", "--", "-dash.ntw", "Version"});
    std::filesystem::current_path(workingDir);
    EXPECT_EQ(dash.exitCode, 0) << dash.err;
    EXPECT_EQ(dash.out, "STAT\nadvice\nIDname\nVersion\n");
    // The demo declares VerNo as text(10), unlike the text(255) an untyped CSV header leads to.
    EXPECT_EQ(dashTable.out, "VerNo:text(10)\n1.100\n");
    const CommandResult noTable = ntw({"dump", demo, "NoSuch"});
    EXPECT_NE(noTable.err.find("(its tables: STAT, advice, IDname, Version)"), std::string::npos)
        << noTable.err;
}

// The list of tables comes from the tables' definitions alone: a file whose rows are all gone
// still lists its tables, while reading a table of it fails.
TEST(NtwDump, listingTablesReadsNoRows)
{
    TempDir dir;
    const std::string file = dir.file("norows.ntw");
    ASSERT_EQ(ntw({"demo", "--out", file, "--end", "2024-03-15", "--years", "1"}).exitCode, 0);
    // Opened for reading and writing together, which keeps the contents. Opening for output alone
    // would empty the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::size_t pageSize = 4096;
    const auto size = std::filesystem::file_size(file);
    int wiped = 0;
    // Starts behind the catalogue's definition on page 2, the last of the pages that must stay as
    // they are.
    for (std::size_t page = 3; page * pageSize < size; ++page) {
        unsigned char head[8] = {};
        f.seekg(static_cast<std::streamoff>(page * pageSize));
        f.read(reinterpret_cast<char *>(head), sizeof head);
        // Bytes 4 to 7 hold the page of the owning table's definition, low byte first: 02 00 00 00
        // is 2. The top byte is made unsigned before the shift, since 0x80 or more shifted by 24
        // does not fit an int.
        const std::uint32_t owner =
            head[4] | head[5] << 8 | head[6] << 16 | std::uint32_t(head[7]) << 24;
        // A data page (type 1) of any table but the catalogue, whose definition is page 2.
        if (head[0] != 0x01 || owner == 2)
            continue;
        // Zeroing takes away the page type along with the rows. The table's definition still
        // points here, so reading the table meets a page that is no data page.
        const std::string blank(pageSize, '\0');
        // A stream open both ways needs a seek between reading and writing, and the read above has
        // moved the position past the header.
        f.seekp(static_cast<std::streamoff>(page * pageSize));
        f.write(blank.data(), static_cast<std::streamsize>(blank.size()));
        ++wiped;
    }
    // Closing flushes the blank pages to the file before another process reads it.
    f.close();
    // Makes sure that rows really were wiped. Otherwise the listing below would prove nothing.
    ASSERT_GT(wiped, 4);
    const CommandResult list = ntw({"dump", file});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "STAT\nadvice\nIDname\nVersion\n");
    const CommandResult stat = ntw({"dump", file, "STAT"});
    EXPECT_EQ(stat.exitCode, 3);
    EXPECT_NE(stat.err.find("damaged"), std::string::npos) << stat.err;
}

} // namespace
