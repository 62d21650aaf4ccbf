#pragma once

#include <string>
#include <vector>

// The subcommands of korvane-ntw; each takes the arguments after its name and returns the exit status.
int cmdWrite(const std::vector<std::string> &args);
int cmdDemo(const std::vector<std::string> &args);
int cmdDump(const std::vector<std::string> &args);
