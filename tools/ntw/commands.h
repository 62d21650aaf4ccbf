#pragma once

#include "jet/table.h"
#include "tools/common/tooloutput.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// The subcommands of korvane-ntw. Each takes the arguments after its name, writes what it prints
// to out and returns the exit status; a failure is thrown as one of the errors below, whose class
// decides the exit status (see tools/common/tooloutput.h).
namespace korvane::ntw {

struct UsageError : std::runtime_error { // exitUsage; the command's usage follows the message
    using std::runtime_error::runtime_error;
};
struct InputError : std::runtime_error { // exitInputFailed
    using std::runtime_error::runtime_error;
};
struct OutputError : std::runtime_error { // exitOutputFailed
    using std::runtime_error::runtime_error;
};

struct Command {
    const char *name;
    const char *usage; // printed by --help and after a usage error
    int (*run)(const std::vector<std::string> &args, tools::CheckedOutput &out);
};
const std::vector<Command> &commands();

// A command's arguments: options taking a value, as "--name value" or "--name=value" (the last
// one given counts), options that take none (flags), and the other arguments in order; "--" ends
// the options. An option in neither list, one without its value, or a flag given one is a
// UsageError.
struct ParsedArguments {
    std::map<std::string, std::string> options; // flags with an empty value
    std::vector<std::string> operands;
    const std::string *option(const std::string &name) const;
    bool flag(const std::string &name) const { return option(name) != nullptr; }
};
ParsedArguments parseArguments(const std::vector<std::string> &args,
                               const std::vector<std::string> &valueOptions,
                               const std::vector<std::string> &flags = {});

// --format: jet4 (also when not given) or jet3.
jet::JetVersion formatOption(const ParsedArguments &args);

// True when an argument before "--" asks for help ("-h", "--help").
bool asksForHelp(const std::vector<std::string> &args);

int cmdWrite(const std::vector<std::string> &args, tools::CheckedOutput &out);
int cmdDemo(const std::vector<std::string> &args, tools::CheckedOutput &out);
int cmdDump(const std::vector<std::string> &args, tools::CheckedOutput &out);
int cmdLedger(const std::vector<std::string> &args, tools::CheckedOutput &out);
int cmdInstall(const std::vector<std::string> &args, tools::CheckedOutput &out);

extern const char writeUsage[];
extern const char demoUsage[];
extern const char dumpUsage[];
extern const char ledgerUsage[];
extern const char installUsage[];

} // namespace korvane::ntw
