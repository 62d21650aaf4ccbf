// Memory of the viewer: the four instrument windows opened offscreen on one network file, all 24
// instruments selected, then the peak RSS; then further selections and the growth of RSS and of
// the heap in use. Prints key=value lines for bench/run.
// usage: bench_memory FOLDER [SELECTIONS]   (FOLDER holds KOR.ntw)
#include "bench/benchargs.h"
#include "instrument/logic/windowkind.h"
#include "instrument/widgets/instrumentwindow.h"
#include "netfile/session.h"

#include <QApplication>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <vector>

using namespace korvane;

namespace {

struct Usage {
    long rssKb;
    long heapKb;
};

// Freed memory goes back to the system first, so that only memory still held counts.
Usage usageNow()
{
    malloc_trim(0);
    return {bench::currentRssKb(), static_cast<long>(mallinfo2().uordblks / 1024)};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_memory FOLDER [SELECTIONS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    std::string dir = argv[1];
    if (dir.back() != '/')
        dir += '/';
    const int further = argc > 2 ? std::atoi(argv[2]) : 1000;
    QApplication application(argc, argv);

    const long startRss = bench::currentRssKb();
    netfile::Session session;
    session.network = netfile::NetworkFile::open(dir);
    QMdiArea area;
    area.resize(1280, 960);
    area.show();
    std::vector<instrument::InstrumentWindow *> windows;
    for (instrument::WindowKind kind : instrument::allWindowKinds)
        windows.push_back(instrument::InstrumentWindow::open(&area, kind, session));
    QCoreApplication::processEvents();

    int problems = 0;
    const auto select = [&](int n) {
        instrument::InstrumentWindow *w = windows[static_cast<std::size_t>(n / 6 % 4)];
        w->pressButton(n % 6 + 1);
        QCoreApplication::processEvents();
        problems += w->problem().isEmpty() ? 0 : 1;
    };
    for (int n = 0; n < 24; ++n)
        select(n);
    const long peakAfterAll = bench::peakRssKb();
    const Usage afterAll = usageNow();

    // One more round first, so that every window has held its largest instrument once.
    for (int n = 0; n < 24; ++n)
        select(n);
    const Usage before = usageNow();
    for (int n = 0; n < further; ++n)
        select(n);
    const Usage after = usageNow();

    std::printf("file_bytes=%llu\n", static_cast<unsigned long long>(
                                         std::filesystem::file_size(session.network->path())));
    std::printf("start_rss_kb=%ld\n", startRss);
    std::printf("peak_rss_kb=%ld\n", peakAfterAll);
    std::printf("reader_peak_rss_kb=%ld\n", bench::peakChildRssKb());
    std::printf("rss_after_all_kb=%ld\n", afterAll.rssKb);
    std::printf("selections=%d\n", further);
    std::printf("rss_before_kb=%ld\nrss_after_kb=%ld\n", before.rssKb, after.rssKb);
    std::printf("heap_before_kb=%ld\nheap_after_kb=%ld\n", before.heapKb, after.heapKb);
    std::printf("problems=%d\n", problems);
    return problems == 0 ? 0 : 1;
}
