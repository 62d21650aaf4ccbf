// The live record: recording a network file already read (what each instrument's window shows
// for its newest day, written in one transaction), and the trust page's live section worked out
// for 2,000 recorded days (the days read from the ledger, the figures, the texts).
#include "bench/benchargs.h"
#include "instrument/live/livefigures.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trust/trustsheet.h"
#include "ledger/ledger.h"
#include "ledger/recording.h"
#include "netfile/networkfile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace korvane;

namespace {

// Recording the file at path into a new ledger each time: the file is read once, outside the
// timing, so the figure is what recording adds to reading.
void recordFile(benchmark::State &state, const std::string &path)
{
    const std::unique_ptr<netfile::NetworkFile> file = netfile::NetworkFile::openFile(path);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto book =
            ledger::Ledger::open(dir.filePath(QStringLiteral("ledger.sqlite")).toStdString());
        state.ResumeTiming();
        const ledger::RecordResult result = ledger::recordFile(*book, *file);
        if (!result.newFile) {
            state.SkipWithError("the file was not recorded");
            break;
        }
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
}

// The live section of instrument 1 with its last 2,000 days recorded, one file each, every
// tenth signal published the other way round.
void liveSection(benchmark::State &state, const std::string &path)
{
    const std::unique_ptr<netfile::NetworkFile> file = netfile::NetworkFile::openFile(path);
    const int id = 1;
    const instrument::InstrumentSelection s =
        instrument::computeSelection(*file, instrument::instrumentById(id)->window, id);
    const instrument::trust::TrustSheet sheet = instrument::trust::trustSheet(s);
    constexpr std::size_t recorded = 2000;
    if (sheet.rows.size() < recorded) {
        state.SkipWithError("the file holds fewer than 2,000 rows of instrument 1");
        return;
    }
    QTemporaryDir dir;
    auto book = ledger::Ledger::open(dir.filePath(QStringLiteral("ledger.sqlite")).toStdString());
    for (std::size_t r = sheet.rows.size() - recorded; r < sheet.rows.size(); ++r) {
        const instrument::trust::TrustRow &row = sheet.rows[r];
        ledger::FileRecord f;
        f.newest = row.date;
        instrument::live::PublishedDay day;
        day.id = id;
        day.date = row.date;
        instrument::Signal signal = instrument::signalFromSign(row.sign);
        if (r % 10 == 0)
            signal = signal == instrument::Signal::Buy ? instrument::Signal::Sell
                                                       : instrument::Signal::Buy;
        day.signal = signal;
        day.close = row.advisor.close;
        f.days.push_back(day);
        book->record(f);
    }
    for (auto _ : state) {
        const instrument::live::LiveFigures figures =
            instrument::live::liveFigures(book->days(id), sheet);
        benchmark::DoNotOptimize(instrument::live::verdictText(figures, s.pricePlaces));
        benchmark::DoNotOptimize(instrument::live::liveTable(figures, s.pricePlaces));
        benchmark::DoNotOptimize(instrument::live::rewriteLines(figures));
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<bench::NamedFile> files = bench::takeFiles(argc, argv);
    QCoreApplication application(argc, argv);
    for (const bench::NamedFile &f : files) {
        const std::string path = f.path;
        bench::registerMs("RecordFile/" + f.label,
                          [path](benchmark::State &s) { recordFile(s, path); });
        bench::registerMs("LiveSection/" + f.label,
                          [path](benchmark::State &s) { liveSection(s, path); });
    }
    return bench::runBenchmarks(argc, argv);
}
