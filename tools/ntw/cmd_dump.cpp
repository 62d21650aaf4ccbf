#include "commands.h"

#include <cstdio>

int cmdDump(const std::vector<std::string> &)
{
    std::fputs("korvane-ntw: dump is not built yet\n", stderr);
    return 1;
}
