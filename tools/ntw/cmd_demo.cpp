#include "commands.h"

#include <cstdio>

int cmdDemo(const std::vector<std::string> &)
{
    std::fputs("korvane-ntw: demo is not built yet\n", stderr);
    return 1;
}
