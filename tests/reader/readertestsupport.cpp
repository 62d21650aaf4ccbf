/*
 * Finds the sample databases, moves whole files in and out of strings, and runs shell commands for
 * the reader tests; callers pass paths and names through shellQuote before joining them into a
 * command for runCommand.
 */
#include "readertestsupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace readertest {

std::filesystem::path realDb(const std::string &name)
{
    const std::filesystem::path p = std::filesystem::path(KORVANE_REALDB_DIR) / name;
    return std::filesystem::exists(p) ? p : std::filesystem::path();
}

std::string readAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CommandResult runCommand(const std::string &command)
{
    CommandResult r;
    FILE *p = ::popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = ::pclose(p);
    // pclose gives a wait status, not an exit code. A program ended by a signal, or one the shell
    // cannot find (exit 127), leaves ok false, while out keeps whatever was printed.
    r.ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

bool haveCommand(const std::string &name)
{
    return runCommand("command -v " + name + " >/dev/null 2>&1").ok;
}

std::string shellQuote(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and
        // opens it again: a'b becomes 'a'\''b'.
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

} // namespace readertest
