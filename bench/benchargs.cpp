/*
 * Splits the command line between the benchmark programs and Google Benchmark, and reads memory
 * and CPU figures from Linux. takeFiles has to run before runBenchmarks, which refuses arguments
 * it does not recognise, --file= among them.
 */
#include "bench/benchargs.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace korvane::bench {

std::vector<NamedFile> takeFiles(int &argc, char **argv)
{
    std::vector<NamedFile> files;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, "--file=", 7) == 0) {
            const std::string spec = arg + 7;
            // Split at the first colon, so a path may hold colons but a label may not:
            // "big:/data/a:b" gives "big" and "/data/a:b". Without a colon the text is both label
            // and path.
            const auto colon = spec.find(':');
            if (colon == std::string::npos)
                files.push_back({spec, spec});
            else
                files.push_back({spec.substr(0, colon), spec.substr(colon + 1)});
        } else {
            // kept never passes i, so no unread argument is overwritten.
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return files;
}

long currentRssKb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // statm counts pages: with 4,096-byte pages, 500 resident pages give 2,000 KiB. A failed read
    // gives 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long peakChildRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // The largest single child's peak, not a sum over the children.
    return usage.ru_maxrss;
}

double cpuMsWithChildren()
{
    double ms = 0;
    // A child's time counts only once it has been waited for.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        for (const timeval &t : {usage.ru_utime, usage.ru_stime})
            ms += static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    }
    return ms;
}

benchmark::internal::Benchmark *registerMs(const std::string &name,
                                           std::function<void(benchmark::State &)> run)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace korvane::bench
