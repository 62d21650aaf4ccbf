// The data layer: reading a whole network file through the reader process, and the statistics
// query of one instrument on the tables in memory.
#include "bench/benchargs.h"
#include "instrument/data/instrumentqueries.h"
#include "jet/query.h"
#include "jet/reader.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace korvane;

namespace {

// Each path is read once and its tables stay in the static map until the program ends. The
// returned reference stays valid because map nodes do not move when other paths are added. Google
// Benchmark may call a benchmark function several times to settle its iteration count, and the
// later calls find the tables ready.
const jet::Database &loaded(const std::string &path)
{
    static std::map<std::string, std::unique_ptr<jet::Database>> cache;
    auto &db = cache[path];
    if (!db)
        db = std::make_unique<jet::Database>(jet::readDatabase(path));
    return *db;
}

// The same file with only one instrument's STAT rows: the query must cost the same.
const jet::Database &loneInstrument(const std::string &path, int id)
{
    static std::map<std::string, std::unique_ptr<jet::Database>> cache;
    // The key is the path alone, so one path must always be asked for with the same id, as main
    // does with queriedId.
    auto &lone = cache[path];
    if (!lone) {
        const jet::Database &db = loaded(path);
        lone = std::make_unique<jet::Database>();
        lone->version = db.version;
        for (const jet::Table &t : db.tables) {
            // Tables other than STAT are copied whole, so the two databases differ in their STAT
            // rows only.
            if (!jet::equalsIgnoreCase(t.name(), "STAT")) {
                lone->tables.push_back(t);
                continue;
            }
            jet::Table kept(t.name(), t.columns());
            const int idColumn = t.columnIndex("id");
            // One buffer serves all rows; every cell is overwritten before each append.
            std::vector<jet::Value> row(t.columnCount());
            for (std::size_t r = 0; r < t.rowCount(); ++r) {
                if (t.number(r, static_cast<std::size_t>(idColumn)) != id)
                    continue;
                for (std::size_t c = 0; c < t.columnCount(); ++c)
                    row[c] = t.value(r, c);
                kept.appendRow(row);
            }
            lone->tables.push_back(std::move(kept));
        }
    }
    return *lone;
}

std::size_t statRows(const jet::Database &db)
{
    const jet::Table *stat = db.table("STAT");
    // A database without a STAT table counts as 0 rows.
    return stat ? stat->rowCount() : 0;
}

// Opens the file and reads every table into typed values, the reader process's hand-off included.
void readWholeFile(benchmark::State &state, const std::string &path)
{
    std::size_t rows = 0;
    const double cpuStart = bench::cpuMsWithChildren();
    for (auto _ : state) {
        // db dies at the end of each pass, so freeing the tables is timed along with reading them.
        jet::Database db = jet::readDatabase(path);
        rows = statRows(db);
        benchmark::DoNotOptimize(db);
    }
    // Averaged over the passes: 1,200 ms of CPU time in 4 passes gives 300.
    state.counters["cpu_ms_with_reader"] =
        (bench::cpuMsWithChildren() - cpuStart) / static_cast<double>(state.iterations());
    state.counters["stat_rows"] = static_cast<double>(rows);
}

void statQuery(benchmark::State &state, const jet::Database &db, int id)
{
    const std::string text = instrument::statQueryText(id);
    std::size_t rows = 0;
    for (auto _ : state) {
        jet::ResultSet result = jet::executeQuery(db, text);
        rows = result.rowCount();
        benchmark::DoNotOptimize(result);
    }
    // Result rows beside table rows: StatQuery and StatQueryLone should agree on the first and
    // differ on the second.
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["table_rows"] = static_cast<double>(statRows(db));
}

// Used both to filter the lone STAT table and to query it; with two different ids that query would
// match nothing.
constexpr int queriedId = 12;

} // namespace

int main(int argc, char **argv)
{
    const std::vector<bench::NamedFile> files = bench::takeFiles(argc, argv);
    for (const bench::NamedFile &f : files) {
        // The lambdas run later, inside runBenchmarks, when this local is gone, so they capture a
        // copy.
        const std::string path = f.path;
        bench::registerMs("ReadWholeFile/" + f.label,
                          [path](benchmark::State &s) { readWholeFile(s, path); });
        // loaded runs before statQuery is entered, so reading the file stays outside the timed
        // loop.
        bench::registerMs("StatQuery/" + f.label,
                          [path](benchmark::State &s) { statQuery(s, loaded(path), queriedId); });
        bench::registerMs("StatQueryLone/" + f.label, [path](benchmark::State &s) {
            statQuery(s, loneInstrument(path, queriedId), queriedId);
        });
    }
    return bench::runBenchmarks(argc, argv);
}
