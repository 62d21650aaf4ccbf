#include "commands.h"
#include "core/installpaths.h"
#include "jet/reader.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {
const char usage[] = "usage: korvane-ntw write [--format jet4|jet3] --from DIR --out FILE\n"
                     "       korvane-ntw demo --out FILE [--format jet4|jet3] [--end YYYY-MM-DD] "
                     "[--years N] [--seed S]\n"
                     "       korvane-ntw dump FILE [TABLE]\n";
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "write")
            return cmdWrite(args);
        if (command == "demo")
            return cmdDemo(args);
        if (command == "dump")
            return cmdDump(args);
    } catch (const korvane::jet::ReaderUnavailable &e) {
        std::fprintf(stderr, "korvane-ntw: %s\n",
                     korvane::core::notInstalledText(e.what()).c_str());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korvane-ntw: %s\n", e.what());
        return 1;
    }
    std::fputs(usage, stderr);
    return 2;
}
