// Seeded mutants of network files written by korvane-ntw (Jet 4 and Jet 3), of their downloads (the
// Jet 4 file zipped, deflated and stored) and of the real Access files, each driven in a child
// process under a time and memory limit: network files through the headless report (`all --json
// --stats`), downloads through `korvane-ntw install --yes` into a folder of their own, the others
// through `korvane-ntw dump` of every table.
// Allowed: the normal result or a clean error with a defined exit status. Counted as faults: a
// signal, a time-out, a memory blow-up, an undefined exit status, a sanitizer report, and a read
// that succeeds with rows missing, or an install of other bytes than the archive's network file.
//
// KORVANE_MUTANTS=N runs N mutants (default 300), KORVANE_MUTANTS_FROM=F those after the first F;
// KORVANE_MUTANT="RECIPE" runs one recipe line; KORVANE_MUTANTS_VERBOSE=1 prints every verdict.
// Failing recipes are printed; keep one by adding its line to fixtures/mutants.txt.

#include "childprocess.h"
#include "core/sanitizerbuild.h"
#include "jet/reader.h"
#include "mutator.h"
#include "programs.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempdir.h"
#include "tools/ntw/demo/demonetwork.h"
#include "tools/ntw/demo/ziparchive.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using korvane::testsupport::readBytes;
using korvane::testsupport::writeBytes;

using namespace korvane;
using namespace korvane::robust;
namespace fs = std::filesystem;

enum class Outcome { Normal, CleanError, Crash, Hang, BlowUp, Missing, Sanitizer };
constexpr const char *outcomeNames[] = {"normal read",    "clean error",  "crash",           "hang",
                                        "memory blow-up", "rows missing", "sanitizer report"};

struct Verdict {
    Outcome outcome = Outcome::Normal;
    std::string detail;
    std::chrono::milliseconds elapsed{0};
    std::chrono::milliseconds cpu{0}; // processor time, the reader process's included
};

struct Seed {
    std::string name;
    std::string path;
    bool network = false; // a network file: driven through the report
    std::string bytes;
    std::string archived; // a download: the network file it holds, driven through install
    std::vector<std::pair<std::string, std::size_t>> tables; // name, rows
};

// Records of an RFC 4180 text (quoted fields may hold line breaks).
std::size_t csvRecords(const std::string &text)
{
    std::size_t records = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == '\n' && !quoted)
            ++records;
    }
    return records;
}

// Peak resident size of a driver and its reader process beyond which a run is a blow-up. The
// reader process is capped at 512 MiB; a sanitizer build carries its shadow memory besides.
long blowUpKiB()
{
    return builtWithAsan() ? 3L << 20 : 1L << 20;
}

ChildLimits driverLimits()
{
    ChildLimits l;
    // Far above the reader's own limits (about half a second of processor time for these files,
    // four times that on the wall clock): a driver that outlives them is hanging by itself.
    l.wall = std::chrono::milliseconds(40000);
    l.cpuSeconds = 60;
    l.addressSpaceBytes = std::size_t{4} << 30;
    return l;
}

std::map<std::string, std::string> driverEnvironment()
{
    // Leaks are not what this test looks for (the unit tests run under LeakSanitizer), and Qt's
    // start-up leaks would turn every run into an exit status 23.
    return {{"QT_QPA_PLATFORM", "offscreen"},
            {"ASAN_OPTIONS", "detect_leaks=0:hard_rss_limit_mb=3072:abort_on_error=0"},
            {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"}};
}

// Turns a finished run into a verdict when it is a fault; nullopt when the exit status decides.
std::optional<Verdict> processFault(const ChildResult &r, const std::string &what)
{
    auto fault = [&](Outcome o, const std::string &d) {
        return Verdict{o, what + ": " + d, r.elapsed, r.cpu};
    };
    if (!r.started)
        return fault(Outcome::Crash, "the program could not be started");
    if (r.timedOut)
        return fault(Outcome::Hang, r.describe());
    if (const std::string s = sanitizerReport(r.err + "\n" + r.errTail); !s.empty())
        return fault(Outcome::Sanitizer, s);
    if (r.maxRssKiB > blowUpKiB() || r.err.find("hard rss limit exhausted") == 0 ||
        r.err.find("std::bad_alloc") != std::string::npos)
        return fault(Outcome::BlowUp,
                     "peak " + std::to_string(r.maxRssKiB / 1024) + " MiB; " + r.describe());
    if (r.signal != 0)
        return fault(Outcome::Crash, r.describe() + " " + r.err.substr(0, 300));
    return std::nullopt;
}

// The check that gave a clean error, from its message.
std::string guardOf(const std::string &message)
{
    static const std::pair<const char *, const char *> guards[] = {
        {"of processor time", "reader processor-time limit"},
        {"took longer than", "reader wall-clock limit"},
        {"exceeded the time limit", "reader processor-time limit"},
        {"warnings", "libmdb warnings limit"},
        {"sandbox forbids", "sandbox"},
        {"memory limit", "reader memory limit"},
        {"crashed (signal", "reader crashed"},
        {"catalogue of tables holds", "catalogue row count"},
        {"outside its rows' variable-length values", "definition: variable column's place"},
        {"catalogue of tables has a column", "catalogue column types"},
        {"readable rows but states", "stored row count"},
        {"whole number of", "checks before libmdb"},
        {"too small to be", "checks before libmdb"},
        {"not a Jet", "checks before libmdb"},
        {"page map is missing", "usage-map pointer"},
        {"is longer than the column's", "row: text longer than its column"},
        {"variable-length values are out of order", "row: variable offsets out of order"},
        {"variable-length values run past", "row: variable data past its end"},
        {"table of variable-length values does not fit", "row: offset table outside the row"},
        {"more variable-length values than columns", "row: more variable values than columns"},
        {"fixed-length value lies outside", "row: fixed value outside the fixed area"},
        {"null mask does not fit", "row: null mask outside the row"},
        {"too short to hold its column count", "row: too short"},
        {"is too short", "row: fixed value too short"},
        {"more rows than the page can hold", "page: row count beyond the page"},
        {"lies outside its page", "page: row outside the page"},
        {"overlaps the row before it", "page: rows overlap"},
        {"overlaps its page's row table", "page: row over the row table"},
        {"lies outside the years", "row: date outside years 100..9999"},
        {"decimal", "row: decimal out of range"},
        {"points outside the file", "row: long-value pointer outside the file"},
        {"holds no long values", "row: long-value pointer to another kind of page"},
        {"long value", "row: long value, other"},
        {"index names a column", "definition: index"},
        {"catalogue of tables cannot be read", "libmdb: catalogue unreadable"},
        {"definition cannot be read", "libmdb: table definition unreadable"},
        {"columns cannot be read", "libmdb: columns unreadable"},
        {"checksum (CRC)", "archive: entry checksum"},
        {"packed data cannot be unpacked", "archive: entry data"},
        {"ends early", "archive: entry cut short"},
        {"table of contents disagrees", "archive: table of contents"},
        {"not a ZIP archive", "archive: no ZIP"},
        {"the archive holds", "archive: not one entry KOR.ntw"},
        {"the archive is empty", "archive: not one entry KOR.ntw"},
        {"is encrypted", "archive: encrypted"},
        {"a method KORVANE does not read", "archive: packing method"},
        {"would unpack to", "archive: size cap"},
        {"unpacks to", "archive: size cap"},
        {"the archive cannot be read", "archive: libzip"},
        {"cannot be unpacked", "archive: libzip"},
        {"has no field", "network-file schema"},
        {"is not an index", "network-file schema"},
        {"is missing", "network-file schema"},
        {"no data", "no data"},
    };
    for (const auto &[text, guard] : guards)
        if (message.find(text) != std::string::npos)
            return guard;
    return "reader's other checks";
}

class MutationRun {
public:
    MutationRun(const std::vector<Seed> &seeds, const std::string &workDir)
        : m_seeds(seeds), m_workDir(workDir)
    {
    }

    Verdict drive(const Seed &seed, const std::string &path) const
    {
        if (builtWithAsan()) {
            const Verdict v = driveReaderAlone(path);
            if (v.outcome != Outcome::Normal)
                return v;
        }
        if (!seed.archived.empty())
            return driveInstall(seed, path);
        if (seed.network)
            return driveReport(seed, path);
        return driveDump(seed, path);
    }

    // korvane-ntw install --yes into an empty folder of its own: installed (status 0) only with
    // the archive's network file byte for byte, whose tables then read in full; status 3 with the
    // tool's message is the clean error, and then nothing is installed.
    Verdict driveInstall(const Seed &seed, const std::string &path) const
    {
        const std::string folder = path + ".installed";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string installed = folder + "/KOR.ntw";
        // The live record an install keeps goes beside the folder, not into the user's.
        std::map<std::string, std::string> environment = driverEnvironment();
        environment["XDG_DATA_HOME"] = folder + "-data";
        const ChildResult r =
            runChild({ntwProgram(), "install", "--file", installed, "--yes", "--force", path},
                     driverLimits(), environment);
        Verdict v{Outcome::Normal, "", r.elapsed, r.cpu};
        const bool written = fs::exists(installed);
        if (auto f = processFault(r, "korvane-ntw install")) {
            v = *f;
        } else if (r.exitStatus == 3 && r.err.rfind("korvane-ntw: ", 0) == 0) {
            v = written ? Verdict{Outcome::Missing, "refused, yet installed: " + firstLine(r.err),
                                  r.elapsed, r.cpu}
                        : Verdict{Outcome::CleanError, firstLine(r.err), r.elapsed, r.cpu};
        } else if (r.exitStatus != 0) {
            v = {Outcome::Crash,
                 "korvane-ntw install: undefined " + r.describe() + " " + firstLine(r.err),
                 r.elapsed, r.cpu};
        } else if (!written || readBytes(installed) != seed.archived) {
            v = {Outcome::Missing,
                 written ? "installed other bytes than the archive's network file"
                         : "status 0 without an installed file",
                 r.elapsed, r.cpu};
        } else {
            v = checkRowsInFull(seed, installed, r.elapsed, r.cpu);
        }
        fs::remove_all(folder);
        return v;
    }

    // Sanitizer builds: the reader process by itself, since its client turns whatever ends it
    // (a sanitizer report included) into a clean error, quoting only the first line of its
    // standard error. Limits as the client sets them; only a sanitizer report is a fault here.
    Verdict driveReaderAlone(const std::string &path) const
    {
        ChildLimits limits;
        const auto cpu = jet::readTimeLimit(fs::file_size(path));
        limits.wall = cpu * 4 + std::chrono::milliseconds(1000);
        limits.cpuSeconds = static_cast<int>(cpu.count() / 1000 + 2);
        const ChildResult r = runChild({jetreadProgram(), path}, limits,
                                       {{"ASAN_OPTIONS", "detect_leaks=0:hard_rss_limit_mb=512"}});
        if (const std::string s = sanitizerReport(r.err + "\n" + r.errTail); !s.empty())
            return {Outcome::Sanitizer, "korvane-jetread: " + s, r.elapsed, r.cpu};
        return {Outcome::Normal, "", r.elapsed, r.cpu};
    }

    // The report over all instruments; on success, every line a JSON object and the file's
    // tables read in full.
    Verdict driveReport(const Seed &seed, const std::string &path) const
    {
        const ChildResult r =
            runChild({reportProgram(), "--file", path, "all", "--json", "--stats"}, driverLimits(),
                     driverEnvironment());
        if (auto f = processFault(r, "korvane-report"))
            return *f;
        if (r.exitStatus == 3 || r.exitStatus == 4) {
            if (r.err.empty())
                return {Outcome::Crash,
                        "korvane-report exit " + std::to_string(r.exitStatus) +
                            " without a message",
                        r.elapsed, r.cpu};
            // The notice's caption comes first; the reason is on the report's own line.
            const auto own = r.err.find("korvane-report: ");
            return {Outcome::CleanError,
                    firstLine(own == std::string::npos ? r.err : r.err.substr(own)), r.elapsed,
                    r.cpu};
        }
        if (r.exitStatus != 0)
            return {Outcome::Crash,
                    "korvane-report: undefined " + r.describe() + " " + firstLine(r.err), r.elapsed,
                    r.cpu};
        std::istringstream lines(r.out);
        std::string line;
        int objects = 0;
        while (std::getline(lines, line)) {
            if (line.empty())
                continue;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line));
            if (!doc.isObject())
                return {Outcome::Crash, "korvane-report printed a line that is not a JSON object",
                        r.elapsed, r.cpu};
            ++objects;
        }
        if (objects != 24)
            return {Outcome::Crash,
                    "korvane-report printed " + std::to_string(objects) + " objects for all",
                    r.elapsed, r.cpu};
        return checkRowsInFull(seed, path, r.elapsed, r.cpu);
    }

    // A successful read must hold every row the seed holds: one mutation cannot both remove rows
    // and keep the stated row count that the reader compares with.
    Verdict checkRowsInFull(const Seed &seed, const std::string &path,
                            std::chrono::milliseconds elapsed, std::chrono::milliseconds cpu) const
    {
        jet::ReadOptions options;
        for (const auto &t : seed.tables)
            options.tables.push_back(t.first);
        // Rows are counted here, the time was judged in the run above: on a busy machine the
        // reader's wall clock would refuse a file that its processor time lets through.
        options.timeout = driverLimits().wall;
        try {
            const jet::Database db = jet::readDatabase(path, options);
            for (const auto &[name, rows] : seed.tables) {
                const jet::Table *t = db.table(name);
                if (t->rowCount() != rows)
                    return {Outcome::Missing,
                            name + " read with " + std::to_string(t->rowCount()) + " rows of " +
                                std::to_string(rows),
                            elapsed, cpu};
            }
        } catch (const jet::ReadError &e) {
            return {Outcome::Missing,
                    std::string("the report read the file, the reader now refuses it: ") + e.what(),
                    elapsed, cpu};
        }
        return {Outcome::Normal, "", elapsed, cpu};
    }

    // korvane-ntw dump: the list of tables, then every table of the seed. Success needs all of
    // a table's rows; exit status 3 (input not read) with the tool's message is the clean error.
    // Each run is a verdict of its own: the time is that of the slowest.
    Verdict driveDump(const Seed &seed, const std::string &path) const
    {
        Verdict worst{Outcome::Normal, "", {}, {}};
        std::vector<std::string> tables{""};
        for (const auto &t : seed.tables)
            tables.push_back(t.first);
        for (const std::string &table : tables) {
            std::vector<std::string> argv{ntwProgram(), "dump", path};
            if (!table.empty())
                argv.push_back(table);
            const ChildResult r = runChild(argv, driverLimits(), driverEnvironment());
            worst.elapsed = std::max(worst.elapsed, r.elapsed);
            worst.cpu = std::max(worst.cpu, r.cpu);
            const std::string what = "korvane-ntw dump" + (table.empty() ? "" : " " + table);
            Verdict v{Outcome::Normal, "", r.elapsed, r.cpu};
            if (auto f = processFault(r, what)) {
                v = *f;
            } else if (r.exitStatus == 3 && r.err.rfind("korvane-ntw: ", 0) == 0) {
                v = {Outcome::CleanError, firstLine(r.err), r.elapsed, r.cpu};
            } else if (r.exitStatus == 2 && r.err.find("dump: no table") != std::string::npos) {
                // The file read, but without a table that the sound file holds.
                v = {Outcome::Missing, what + ": " + firstLine(r.err), r.elapsed, r.cpu};
            } else if (r.exitStatus != 0) {
                v = {Outcome::Crash, what + ": undefined " + r.describe() + " " + firstLine(r.err),
                     r.elapsed, r.cpu};
            } else if (!table.empty()) {
                const std::size_t rows =
                    std::find_if(seed.tables.begin(), seed.tables.end(), [&](const auto &t) {
                        return t.first == table;
                    })->second;
                const std::size_t got = csvRecords(r.out);
                if (got != rows + 1)
                    v = {Outcome::Missing,
                         what + " printed " + std::to_string(got) + " records for " +
                             std::to_string(rows) + " rows",
                         r.elapsed, r.cpu};
            }
            if (static_cast<int>(v.outcome) > static_cast<int>(worst.outcome)) {
                const Verdict slowest = worst;
                worst = v;
                worst.elapsed = slowest.elapsed;
                worst.cpu = slowest.cpu;
            }
        }
        return worst;
    }

    static std::string firstLine(const std::string &s)
    {
        return s.substr(0, s.find('\n')).substr(0, 300);
    }

private:
    const std::vector<Seed> &m_seeds;
    std::string m_workDir;
};

class Mutation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        s_seeds = new std::vector<Seed>;
        struct Demo {
            const char *name, *format;
        };
        for (const Demo d : {Demo{"demo-jet4", "jet4"}, Demo{"demo-jet3", "jet3"}}) {
            const std::string path = s_dir->file(std::string(d.name) + ".ntw");
            const ChildResult r =
                runChild({ntwProgram(), "demo", "--out", path, "--format", d.format, "--end",
                          "2026-06-30", "--years", "1", "--seed", "7"});
            ASSERT_EQ(r.exitStatus, 0) << r.err;
            s_seeds->push_back({d.name, path, true, readBytes(path), {}, {}});
        }
        // The Jet 4 file's downloads, as the vendor packs it and stored as it is.
        for (const bool stored : {false, true}) {
            demo::ZipEntry entry;
            entry.name = "KOR.ntw";
            entry.data = s_seeds->front().bytes;
            entry.stored = stored;
            const std::string name = stored ? "demo-zip-stored" : "demo-zip-deflate";
            const std::string path = s_dir->file(name + ".zip");
            writeBytes(path, demo::zipArchive({entry}));
            s_seeds->push_back({name, path, false, readBytes(path), entry.data, {}});
        }
        for (const char *real : {"nwind.mdb", "DateTestDatabase.mdb"}) {
            const std::string path = realDbDir() + "/" + real;
            if (fs::exists(path))
                s_seeds->push_back({real, path, false, readBytes(path), {}, {}});
            else
                std::printf("real file %s is absent: its mutants are skipped\n", path.c_str());
        }
        for (Seed &s : *s_seeds) {
            const jet::Database db =
                jet::readDatabase(s.archived.empty() ? s.path : s_seeds->front().path);
            for (const jet::Table &t : db.tables)
                s.tables.emplace_back(t.name(), t.rowCount());
        }
    }
    static void TearDownTestSuite()
    {
        delete s_seeds;
        delete s_dir;
    }

    static const Seed *seed(const std::string &name)
    {
        for (const Seed &s : *s_seeds)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    static testsupport::TempDir *s_dir;
    static std::vector<Seed> *s_seeds;
};

testsupport::TempDir *Mutation::s_dir = nullptr;
std::vector<Seed> *Mutation::s_seeds = nullptr;

// A guard that rejects a sound file is a fault too: every seed reads through its driver.
TEST_F(Mutation, UnmutatedSeedsReadInFull)
{
    ASSERT_FALSE(s_seeds->empty());
    MutationRun run(*s_seeds, s_dir->path());
    for (const Seed &s : *s_seeds) {
        const Verdict v = run.drive(s, s.path);
        EXPECT_EQ(v.outcome, Outcome::Normal) << s.name << ": " << v.detail;
        // The dump path is the reference for network files too.
        if (s.network) {
            EXPECT_EQ(run.driveDump(s, s.path).outcome, Outcome::Normal) << s.name;
        }
    }
}

// Kept mutants whose verdict must come from a particular check, not from whichever limit a loop
// or a fault meets first: a clean error alone would also pass if the check were gone.
TEST_F(Mutation, KeptMutantsEndAtTheirOwnCheck)
{
    static const std::pair<const char *, const char *> cases[] = {
        // libmdb prints a warning in a loop: the warning budget ends it, not the time limits.
        {"nwind.mdb data.rowoffset set16@1505292=0xffff", "more than 100 warnings"},
        // A usage-map pointer to a row that does not exist: refused before libmdb reads the map.
        {"DateTestDatabase.mdb tdef.usedpages set32@8247=0x6ff", "its page map is missing"},
        // A column type no Jet file has: sorting by it took the values from a list never filled.
        {"demo-jet3 column.type set8@10291=0x7f", "has an unknown type 127"},
        // Cut at a page boundary: the catalogue lost the rows of five of its nine tables.
        {"nwind.mdb truncate.page truncate@1390592", "its catalogue of tables holds"},
        // A catalogue column's type changed to memo: the file read as a file without tables.
        {"DateTestDatabase.mdb column.type set8@8554=0xc", "of the wrong type"},
        // A catalogue column's place among the variable-length values set past them: every
        // object read without a name, and the file as a file without tables.
        {"DateTestDatabase.mdb column.varindex set16@8561=0x1000",
         "outside its rows' variable-length values"},
        // A byte of the stored network file changed in the download: its checksum, not the
        // network file's own checks, refuses it.
        {"demo-zip-stored zip.data xor@70000=0x01", "checksum (CRC)"},
        // Cut in the middle of the packed data: a download cut short, said so.
        {"demo-zip-deflate zip.cut truncate@20000", "a download cut short"},
    };
    MutationRun run(*s_seeds, s_dir->path());
    for (const auto &[recipe, expected] : cases) {
        const Mutant m = Mutant::parse(recipe);
        const Seed *s = seed(m.seed);
        if (s == nullptr) {
            std::printf("%s: its seed is absent\n", recipe);
            continue;
        }
        std::string bytes = s->bytes;
        m.apply(bytes);
        const std::string path = s_dir->file("kept.mdb");
        writeBytes(path, bytes);
        const Verdict v = run.drive(*s, path);
        // libmdb loops on the long-value mutant only over the zeroed memory glibc's allocator
        // hands out; AddressSanitizer's allocator gives other bytes and the file then reads whole
        // (the drive has checked every row), which is as right.
        if (KORVANE_ASAN && std::string_view(expected) == "more than 100 warnings" &&
            v.outcome == Outcome::Normal)
            continue;
        EXPECT_EQ(v.outcome, Outcome::CleanError) << recipe << ": " << v.detail;
        EXPECT_NE(v.detail.find(expected), std::string::npos) << recipe << ": " << v.detail;
    }
}

TEST_F(Mutation, NoMutantCrashesHangsBlowsUpOrLosesRows)
{
    // The mutants: the kept regression recipes, then the seeded ones spread over the seeds.
    std::vector<Mutant> mutants;
    if (const char *one = std::getenv("KORVANE_MUTANT"); one && *one) {
        mutants.push_back(Mutant::parse(one));
    } else {
        std::ifstream kept(fixturesDir() + "/mutants.txt");
        ASSERT_TRUE(kept) << "missing " << fixturesDir() << "/mutants.txt";
        std::string line;
        int keptCount = 0;
        while (std::getline(kept, line)) {
            line = line.substr(0, line.find('#'));
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            Mutant m = Mutant::parse(line);
            if (seed(m.seed) != nullptr) {
                mutants.push_back(std::move(m));
                ++keptCount;
            }
        }
        const char *env = std::getenv("KORVANE_MUTANTS");
        const long total = env && *env ? std::strtol(env, nullptr, 10) : 300;
        // A campaign in parts: KORVANE_MUTANTS_FROM=F starts where a run of F mutants ended.
        const char *fromEnv = std::getenv("KORVANE_MUTANTS_FROM");
        const long from = fromEnv && *fromEnv ? std::strtol(fromEnv, nullptr, 10) : 0;
        // Network files get most: they are what the program opens.
        std::vector<std::pair<const Seed *, int>> weights;
        int weightSum = 0;
        for (const Seed &s : *s_seeds) {
            weights.emplace_back(&s, s.network ? 35 : s.archived.empty() ? 15 : 20);
            weightSum += weights.back().second;
        }
        for (const auto &[s, w] : weights) {
            const Mutator mutator(s->name, s->bytes);
            const long first = from * w / weightSum;
            const long end = (from + total) * w / weightSum;
            for (long i = first; i < end; ++i)
                mutants.push_back(mutator.make(static_cast<std::uint64_t>(i)));
        }
        std::printf("%zu mutants (%d kept regression cases)\n", mutants.size(), keptCount);
    }

    MutationRun run(*s_seeds, s_dir->path());
    std::vector<Verdict> verdicts(mutants.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&](int id) {
        const std::string path = s_dir->file("mutant-" + std::to_string(id) + ".mdb");
        for (std::size_t i = next++; i < mutants.size(); i = next++) {
            const Seed *s = seed(mutants[i].seed);
            if (s == nullptr) {
                verdicts[i] = {Outcome::Crash, "unknown seed " + mutants[i].seed, {}};
                continue;
            }
            std::string bytes = s->bytes;
            mutants[i].apply(bytes);
            writeBytes(path, bytes);
            verdicts[i] = run.drive(*s, path);
        }
    };
    // KORVANE_MUTANTS_JOBS=N runs N at a time (default: one a core, at least two).
    const char *jobs = std::getenv("KORVANE_MUTANTS_JOBS");
    const unsigned workers = jobs && std::atoi(jobs) > 0
                                 ? static_cast<unsigned>(std::atoi(jobs))
                                 : std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back(worker, static_cast<int>(w));
    for (std::thread &t : pool)
        t.join();

    const char *verbose = std::getenv("KORVANE_MUTANTS_VERBOSE");
    std::size_t counts[std::size(outcomeNames)] = {};
    std::map<std::string, std::pair<int, int>> byLabel; // label -> normal, clean error
    std::size_t slowest = 0;
    for (std::size_t i = 0; i < mutants.size(); ++i) {
        const Verdict &v = verdicts[i];
        ++counts[static_cast<int>(v.outcome)];
        auto &l = byLabel[mutants[i].label];
        (v.outcome == Outcome::Normal ? l.first : l.second)++;
        if (v.elapsed > verdicts[slowest].elapsed)
            slowest = i;
        if (verbose && *verbose)
            std::printf("%s (%lld ms, %lld ms processor): %s\n  %s\n",
                        outcomeNames[static_cast<int>(v.outcome)],
                        static_cast<long long>(v.elapsed.count()),
                        static_cast<long long>(v.cpu.count()), mutants[i].recipe().c_str(),
                        v.detail.c_str());
        if (verbose && *verbose && v.outcome == Outcome::CleanError)
            std::printf("  guard: %s\n", guardOf(v.detail).c_str());
        if (v.outcome != Outcome::Normal && v.outcome != Outcome::CleanError)
            ADD_FAILURE() << outcomeNames[static_cast<int>(v.outcome)] << ": " << v.detail
                          << "\n  recipe: " << mutants[i].recipe();
    }
    // Which guard gave the clean errors, and the slowest clean error.
    std::map<std::string, int> guards;
    std::size_t slowestClean = mutants.size(), busiestClean = mutants.size();
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
        const Verdict &v = verdicts[i];
        if (v.outcome != Outcome::CleanError)
            continue;
        if (slowestClean == mutants.size() || v.elapsed > verdicts[slowestClean].elapsed)
            slowestClean = i;
        if (busiestClean == mutants.size() || v.cpu > verdicts[busiestClean].cpu)
            busiestClean = i;
        ++guards[guardOf(v.detail)];
    }
    std::printf("clean errors by guard:");
    for (const auto &[guard, n] : guards)
        std::printf(" %s %d;", guard.c_str(), n);
    std::printf("\n");
    std::printf("by target (normal reads / clean errors):");
    for (const auto &[label, nc] : byLabel)
        std::printf(" %s %d/%d", label.c_str(), nc.first, nc.second);
    std::printf("\nslowest mutant: %lld ms, %s\n",
                static_cast<long long>(verdicts[slowest].elapsed.count()),
                mutants[slowest].recipe().c_str());
    // Wall-clock and processor time of a program's run (the reader process's included); the
    // slowest by either.
    for (const auto &[which, i] : {std::pair{"slowest clean error", slowestClean},
                                   std::pair{"most processor time of a clean error", busiestClean}})
        if (i < mutants.size())
            std::printf("%s: %lld ms, %lld ms processor, %s\n  %s\n", which,
                        static_cast<long long>(verdicts[i].elapsed.count()),
                        static_cast<long long>(verdicts[i].cpu.count()),
                        mutants[i].recipe().c_str(), verdicts[i].detail.c_str());
    std::printf("mutants %zu: normal reads %zu, clean errors %zu, crashes %zu, hangs %zu, "
                "blow-ups %zu, rows missing %zu, sanitizer reports %zu\n",
                mutants.size(), counts[0], counts[1], counts[2], counts[3], counts[4], counts[5],
                counts[6]);
}

} // namespace
