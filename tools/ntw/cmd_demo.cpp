#include "commands.h"
#include "demonetwork.h"
#include "jet/csv.h"
#include "jet/jetwriter.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace korvane::ntw {

using jet::DateTime;

const char demoUsage[] =
    "usage: korvane-ntw demo --out FILE [--format jet4|jet3] [--end YYYY-MM-DD] [--years N] "
    "[--seed S]\n"
    "Writes a made-up network file: 24 instruments, a trading day for every weekday.\n"
    "  --out FILE        the file to write (only a regular file is replaced)\n"
    "  --format F        jet4 (the default) or jet3\n"
    "  --end DATE        the last day (default: yesterday, or the weekday before it)\n"
    "  --years N         years of trading days, 1 to 200 (default 2)\n"
    "  --seed S          a whole number from 0 to 18446744073709551615 (default 1); the same seed\n"
    "                    gives the same file\n";

namespace {

// A whole number of digits only (no sign, no blanks) within [low, high].
template <typename T> T wholeNumber(const std::string &name, const std::string &text, T low, T high)
{
    T value{};
    const char *end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    const bool digitsOnly = !text.empty() && text[0] >= '0' && text[0] <= '9';
    if (!digitsOnly || ec != std::errc() || p != end || value < low || value > high)
        throw UsageError(name + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not " + text);
    return value;
}

} // namespace

jet::JetVersion formatOption(const ParsedArguments &args)
{
    const std::string *v = args.option("--format");
    if (v == nullptr || *v == "jet4")
        return jet::JetVersion::Jet4;
    if (*v == "jet3")
        return jet::JetVersion::Jet3;
    throw UsageError("--format must be jet4 or jet3, not " + *v);
}

int cmdDemo(const std::vector<std::string> &argList, tools::CheckedOutput &out)
{
    const ParsedArguments args =
        parseArguments(argList, {"--out", "--format", "--end", "--years", "--seed"});
    if (!args.operands.empty())
        throw UsageError("unexpected argument " + args.operands.front());
    const std::string *outPath = args.option("--out");
    if (outPath == nullptr || outPath->empty())
        throw UsageError("--out FILE is required");
    const jet::JetVersion version = formatOption(args);
    demo::DemoOptions options;
    if (const std::string *v = args.option("--years"))
        options.years = wholeNumber<int>("--years", *v, 1, 200);
    if (const std::string *v = args.option("--seed"))
        options.seed = wholeNumber<std::uint64_t>("--seed", *v, 0, UINT64_MAX);
    if (const std::string *end = args.option("--end")) {
        const auto d = jet::parseIsoDateTime(*end);
        if (!d || end->size() != 10)
            throw UsageError("--end must be a date YYYY-MM-DD, not " + *end);
        options.end = *d;
        // The first day must stay within the dates a Jet file holds (from the year 100).
        if (d->toCivil().year - options.years < 100)
            throw UsageError("--end " + *end + " less " + std::to_string(options.years) +
                             " years lies before the year 100");
    } else {
        const auto now = std::chrono::system_clock::now();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        options.end = demo::defaultEndDate(DateTime{DateTime::fromCivil(1970, 1, 1).msecs + ms});
    }

    const std::string &path = *outPath;
    const auto started = std::chrono::steady_clock::now();
    demo::DemoSummary s;
    try {
        s = demo::writeDemoNetwork(path, version, options);
    } catch (const jet::WriteError &e) {
        throw OutputError(e.what());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[512];
    std::snprintf(line, sizeof line, "wrote %s (%s, %ju bytes) in %.2f s\n", path.c_str(),
                  version == jet::JetVersion::Jet4 ? "Jet 4" : "Jet 3",
                  static_cast<std::uintmax_t>(std::filesystem::file_size(path)), seconds);
    out.write(line);
    std::snprintf(line, sizeof line,
                  "%d instruments, %zu STAT rows, %zu advice rows, days %s to %s\n", s.instruments,
                  s.statRows, s.adviceRows, s.firstDay.toIsoString().c_str(),
                  s.lastDay.toIsoString().c_str());
    out.write(line);
    return tools::exitOk;
}

} // namespace korvane::ntw
