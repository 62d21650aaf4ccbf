/*
 * Runs the korvane-ntw command line: it picks a command from a table, hands it the remaining
 * arguments and a checked standard output, and turns what it returns or throws into an exit
 * status. Help and version requests are answered before any command runs. The option parser here
 * works from lists of names given by its caller, so it knows no command's options itself. Errors
 * go to standard error, and runs that wrote to standard output end through one check that this
 * output succeeded.
 */
#include "commands.h"
#include "core/installpaths.h"
#include "jet/reader.h"
#include "netfile/networkfile.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace korvane::ntw {

namespace {

const char overview[] =
    "usage: korvane-ntw COMMAND [OPTION...]\n"
    "Writes, makes up, reads and installs network files (Jet 3 / Jet 4 databases).\n"
    "\n"
    "  korvane-ntw write [--format jet4|jet3] --from DIR --out FILE\n"
    "  korvane-ntw demo --out FILE [--format jet4|jet3] [--end YYYY-MM-DD] [--years N] [--seed S]\n"
    "                   [--retrain-at DATE[,DATE...]]\n"
    "  korvane-ntw dump FILE [TABLE]\n"
    "  korvane-ntw ledger add [--ledger LEDGER] FILE|FOLDER...\n"
    "  korvane-ntw install [--file PATH] [--yes] [--force] [--keep N] FILE\n"
    "  korvane-ntw install [--file PATH] (--list | [--yes] --restore DATE)\n"
    "  korvane-ntw COMMAND --help    the options of one command\n"
    "  korvane-ntw --version\n"
    "\n"
    "Options take their value as --name VALUE or --name=VALUE.\n"
    "exit status: 0 ok, 1 output not written, 2 usage, 3 input not read, 5 KORVANE not\n"
    "installed completely, 6 not installed (an older file without --force, or not confirmed)\n";

void printError(const std::string &text)
{
    const std::string line = "korvane-ntw: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

} // namespace

const std::vector<Command> &commands()
{
    // Built once and kept until the program ends, so main can hold a pointer to an entry.
    static const std::vector<Command> table = {
        {"write", writeUsage, cmdWrite},       {"demo", demoUsage, cmdDemo},
        {"dump", dumpUsage, cmdDump},          {"ledger", ledgerUsage, cmdLedger},
        {"install", installUsage, cmdInstall},
    };
    return table;
}

// Looks at the raw arguments without knowing which options take values, so a --help standing where
// a value would be counts too. After "--" it is an operand like any other.
bool asksForHelp(const std::vector<std::string> &args)
{
    for (const std::string &a : args) {
        if (a == "--")
            return false;
        if (a == "-h" || a == "--help")
            return true;
    }
    return false;
}

// Null means the option was not given; a flag that was given yields a pointer to an empty text.
// The pointer is into this object and must not outlive it.
const std::string *ParsedArguments::option(const std::string &name) const
{
    const auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

// Splits arguments into options and operands, which may be mixed in any order. "--format jet3" and
// "--format=jet3" both store "jet3" under "--format"; names keep their dashes, in the two lists as
// in the result.
ParsedArguments parseArguments(const std::vector<std::string> &args,
                               const std::vector<std::string> &valueOptions,
                               const std::vector<std::string> &flags)
{
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // An empty argument and a lone "-" are operands, not options.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            parsed.operands.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Cut at the first '=', so "--out=a=b" gives the value "a=b". Without one, equals is npos
        // and substr takes the whole argument.
        const std::size_t equals = a.find('=');
        const std::string name = a.substr(0, equals);
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (equals != std::string::npos)
                throw UsageError(name + " takes no value");
            // Creates the entry with an empty value; its presence is what says the flag was given.
            parsed.options[name];
            continue;
        }
        bool known = false;
        for (const std::string &o : valueOptions)
            known = known || o == name;
        // The length test refuses "--=x", whose name is cut to "--".
        if (!known || name.size() < 3)
            throw UsageError("unknown option " + name);
        if (equals != std::string::npos) {
            // An option given twice keeps its last value; an empty one, as in "--out=", is
            // accepted.
            parsed.options[name] = a.substr(equals + 1);
        } else {
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value");
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash, and the loop then passes over it.
            parsed.options[name] = args[++i];
        }
    }
    return parsed;
}

} // namespace korvane::ntw

int main(int argc, char **argv)
{
    using namespace korvane;
    using namespace korvane::ntw;
    tools::CheckedOutput out(stdout, "standard output");
    // Gives back the status it is passed unless standard output failed, which replaces it with
    // exitOutputFailed.
    const auto finish = [&out](int status) {
        if (out.finish())
            return status;
        printError(out.errorMessage());
        return tools::exitOutputFailed;
    };

    if (argc < 2) {
        // Nothing has been written to standard output here, so the status is returned without
        // finish.
        std::fputs(overview, stderr);
        return tools::exitUsage;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help") {
        out.write(overview);
        return finish(tools::exitOk);
    }
    if (name == "--version") {
        out.write(std::string("korvane-ntw ") + tools::programVersion + "\n");
        return finish(tools::exitOk);
    }
    const Command *command = nullptr;
    for (const Command &c : commands())
        if (name == c.name)
            command = &c;
    if (command == nullptr) {
        printError((name.starts_with("-") ? "unknown option " : "unknown command ") + name);
        std::fputs(overview, stderr);
        return tools::exitUsage;
    }

    const std::vector<std::string> args(argv + 2, argv + argc);
    // Checked before the command parses anything, so --help works beside options that are wrong or
    // incomplete.
    if (asksForHelp(args)) {
        out.write(command->usage);
        return finish(tools::exitOk);
    }
    int status = tools::exitOk;
    // Handlers are tried in order: std::exception has to stay last, or it would catch the errors
    // named above it that derive from it. Whatever has no handler of its own counts as output not
    // written.
    try {
        status = command->run(args, out);
    } catch (const UsageError &e) {
        printError(std::string(command->name) + ": " + e.what());
        std::fputs(command->usage, stderr);
        status = tools::exitUsage;
    } catch (const jet::ReaderUnavailable &e) {
        printError(core::notInstalledText(e.what()));
        status = tools::exitNotInstalled;
    } catch (const netfile::InstallationError &e) {
        printError(core::notInstalledText(e.what()));
        status = tools::exitNotInstalled;
    } catch (const InputError &e) {
        printError(e.what());
        status = tools::exitInputFailed;
    } catch (const std::exception &e) {
        printError(e.what());
        status = tools::exitOutputFailed;
    }
    // Whatever happened, what reached standard output must have reached it whole; a failure
    // there weighs more than any other.
    return finish(status);
}
