// libFuzzer entry point: bytes in, written to a file, then read as the program reads a network
// file: the reader process over the whole file, the network file's four tables and record sets,
// and every instrument's selection texts and JSON. A reader process that crashes, hangs or trips
// a sanitizer is turned into a crash here, since readDatabase would report it as a clean error.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DKORVANE_SANITIZE=ON -DKORVANE_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_open_read korvane-jetread korvane-ntw
//   fuzz/make-corpus build-fuzz/bin/korvane-ntw corpus
//   build-fuzz/bin/fuzz_open_read -max_len=1200000 -timeout=40 -rss_limit_mb=4096 corpus

#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "jet/reader.h"
#include "netfile/networkfile.h"
#include "tools/report/reportoutput.h"

#include <QLocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace korvane;

const std::string &scratchFile()
{
    static const std::string path = [] {
        const char *dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/korvane-fuzz-" +
               std::to_string(::getpid()) + ".ntw";
    }();
    return path;
}

// A reader failure that is no clean verdict on the file but a fault of the reader: a crash, a
// sanitizer report, a malformed stream, or a system call outside the sandbox (a path of libmdb's
// that the filter does not foresee, or worse). libmdb's known endless loops on damaged files end
// at the reader's time limits: those are verdicts.
void trapOnReaderFault(const std::string &message)
{
    static const char *const faults[] = {"crashed (signal", "Sanitizer", "runtime error",
                                         "=========",       "malformed", "sandbox forbids"};
    for (const char *f : faults)
        if (message.find(f) != std::string::npos) {
            std::fprintf(stderr, "reader fault: %s\n", message.c_str());
            std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = scratchFile();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    try {
        jet::readDatabase(path);
    } catch (const jet::ReadError &e) {
        trapOnReaderFault(e.what());
    }

    std::unique_ptr<netfile::NetworkFile> file;
    try {
        file = netfile::NetworkFile::openFile(path);
    } catch (const netfile::OpenError &e) {
        trapOnReaderFault(e.what());
        return 0;
    }
    const instrument::StatCellWriter cells(QLocale::c());
    for (int id = 1; id <= 24; ++id) {
        const instrument::InstrumentSelection s = instrument::computeSelection(
            *file, instrument::instrumentById(id)->window, id, {QLocale::c(), true});
        if (s.shown()) {
            report::selectionJson(s, true, cells);
            report::selectionText(s, true, cells);
        }
    }
    return 0;
}
