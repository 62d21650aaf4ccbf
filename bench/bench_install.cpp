// Installing a daily download against reading that download once: the download (KORmmddyy.zip of
// the day after the installed file) read and checked in the reader process, previewed with the
// comparison against the installed file, then installed (the installed file kept in the archive);
// the peer reads the same ZIP as the install does, and the unzipped network file is read once as
// the viewer opens it, for scale.
// usage: bench_install --file=installed:DIR --file=download:ZIP [benchmark flags]
//   DIR holds KOR.ntw, the file the download replaces; it is put back before every iteration.
#include "bench/benchargs.h"
#include "installer/networkinstall.h"
#include "netfile/networkfile.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder beside the installed file's, holding a copy of it as KOR.ntw and no archive.
void resetScratch(const std::string &scratch, const std::string &installedBytes)
{
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    std::ofstream(scratch + "/KOR.ntw", std::ios::binary) << installedBytes;
}

void readOnce(benchmark::State &state, const std::string &file)
{
    for (auto _ : state) {
        auto opened = netfile::NetworkFile::openFile(file);
        benchmark::DoNotOptimize(opened.get());
    }
}

void previewAndInstall(benchmark::State &state, const std::string &installedDir,
                       const std::string &download)
{
    const std::string installedBytes = readBytes(installedDir + "/KOR.ntw");
    const std::string scratch = installedDir + "-scratch";
    for (auto _ : state) {
        state.PauseTiming();
        resetScratch(scratch, installedBytes);
        state.ResumeTiming();
        const std::string current = scratch + "/KOR.ntw";
        installer::ReadOffer offer = installer::readAndPreview(download, current);
        const installer::Candidate &candidate = offer.candidate;
        const installer::Preview &preview = offer.preview;
        const installer::InstallTarget target = installer::installTarget(current, scratch, "");
        const installer::InstallResult result = installer::installFile(
            candidate.bytes, target, preview.installed ? preview.installed->newest : QDate());
        if (result.archived.empty())
            state.SkipWithError("the installed file was not kept in the archive");
    }
    fs::remove_all(scratch);
}

// Reading the download once, as the install reads it: unpacked and read in the reader process.
void readDownloadOnce(benchmark::State &state, const std::string &download)
{
    for (auto _ : state) {
        installer::Candidate candidate = installer::readCandidate(download);
        benchmark::DoNotOptimize(candidate.file.get());
    }
}

// The parts of an install, each alone, to show where its time goes: the preview's comparison of
// two files already read, and the install itself (archive, write, flush, rename).
void comparisonAlone(benchmark::State &state, const std::string &installedDir,
                     const std::string &download)
{
    const std::string current = installedDir + "/KOR.ntw";
    for (auto _ : state) {
        state.PauseTiming();
        installer::Candidate candidate = installer::readCandidate(download);
        auto installed = netfile::NetworkFile::openFile(current);
        state.ResumeTiming();
        installer::Preview preview = installer::previewInstall(candidate, installed.get(), current);
        benchmark::DoNotOptimize(preview.diff);
    }
}

void installAlone(benchmark::State &state, const std::string &installedDir,
                  const std::string &download)
{
    const std::string installedBytes = readBytes(installedDir + "/KOR.ntw");
    const installer::ReadOffer offer =
        installer::readAndPreview(download, installedDir + "/KOR.ntw");
    const QDate replacedNewest =
        offer.preview.installed ? offer.preview.installed->newest : QDate();
    const std::string scratch = installedDir + "-scratch";
    for (auto _ : state) {
        state.PauseTiming();
        resetScratch(scratch, installedBytes);
        state.ResumeTiming();
        const installer::InstallTarget target =
            installer::installTarget(scratch + "/KOR.ntw", scratch, "");
        installer::installFile(offer.candidate.bytes, target, replacedNewest);
    }
    fs::remove_all(scratch);
}

} // namespace

int main(int argc, char **argv)
{
    std::string installed, download;
    for (const bench::NamedFile &f : bench::takeFiles(argc, argv)) {
        if (f.label == "installed")
            installed = f.path;
        else if (f.label == "download")
            download = f.path;
    }
    if (installed.empty() || download.empty()) {
        std::fputs("usage: bench_install --file=installed:DIR --file=download:ZIP\n", stderr);
        return 2;
    }
    bench::registerMs("ReadOnce/large4",
                      [installed](benchmark::State &s) { readOnce(s, installed + "/KOR.ntw"); });
    bench::registerMs("PreviewAndInstall/large4", [installed, download](benchmark::State &s) {
        previewAndInstall(s, installed, download);
    });
    bench::registerMs("ReadDownloadOnce/large4",
                      [download](benchmark::State &s) { readDownloadOnce(s, download); });
    bench::registerMs("Part/Comparison/large4", [installed, download](benchmark::State &s) {
        comparisonAlone(s, installed, download);
    });
    bench::registerMs("Part/Install/large4", [installed, download](benchmark::State &s) {
        installAlone(s, installed, download);
    });
    return bench::runBenchmarks(argc, argv);
}
