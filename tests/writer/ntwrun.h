#pragma once

#include "tests/support/externalreaders.h"

#include <fstream>
#include <string>
#include <vector>

// Running korvane-ntw from the writer's tests, and the files they hand it.
namespace korvane::testsupport {

inline void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline CommandResult ntw(std::vector<std::string> args)
{
    args.insert(args.begin(), KORVANE_NTW);
    return runCommand(args);
}

} // namespace korvane::testsupport
