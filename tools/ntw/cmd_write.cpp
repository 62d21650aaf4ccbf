#include "commands.h"

#include <cstdio>

int cmdWrite(const std::vector<std::string> &)
{
    std::fputs("korvane-ntw: write is not built yet\n", stderr);
    return 1;
}
