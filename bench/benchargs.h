#pragma once

#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::bench {

// Files named on the command line as --file=LABEL:PATH (repeatable), taken out of argv so that
// Google Benchmark sees only its own flags. PATH is a network file, or a folder holding KOR.ntw
// for the benchmarks that open a network folder.
struct NamedFile {
    std::string label;
    std::string path;
};

std::vector<NamedFile> takeFiles(int &argc, char **argv);

// Resident set size now, in KiB (from /proc/self/statm), and the peak of this process and of its
// finished children (getrusage), in KiB.
long currentRssKb();
long peakRssKb();
long peakChildRssKb();

// CPU time (user + system) of this process and of its finished children, in milliseconds: the
// reader process's share of a read counts too.
double cpuMsWithChildren();

// Registers a benchmark timed by the wall clock in milliseconds, as every benchmark here is (the
// reader process's time counts); further settings such as ->Arg() chain on the result.
benchmark::internal::Benchmark *registerMs(const std::string &name,
                                           std::function<void(benchmark::State &)> run);

// Runs the registered benchmarks with Google Benchmark's own flags; the program's exit status.
int runBenchmarks(int argc, char **argv);

} // namespace korvane::bench
