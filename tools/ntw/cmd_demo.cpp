#include "commands.h"
#include "demonetwork.h"
#include "jet/csv.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

using korvane::jet::DateTime;

int cmdDemo(const std::vector<std::string> &args)
{
    std::string out;
    korvane::jet::JetVersion version = korvane::jet::JetVersion::Jet4;
    korvane::demo::DemoOptions options;
    std::string end;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (i + 1 >= args.size())
            throw std::invalid_argument("demo: " + a + " needs a value (or is unknown)");
        const std::string &v = args[++i];
        if (a == "--out") {
            out = v;
        } else if (a == "--format") {
            if (v == "jet4")
                version = korvane::jet::JetVersion::Jet4;
            else if (v == "jet3")
                version = korvane::jet::JetVersion::Jet3;
            else
                throw std::invalid_argument("demo: --format must be jet4 or jet3, not " + v);
        } else if (a == "--end") {
            end = v;
        } else if (a == "--years") {
            try {
                std::size_t used = 0;
                options.years = std::stoi(v, &used);
                if (used != v.size())
                    throw std::invalid_argument(v);
            } catch (const std::exception &) {
                throw std::invalid_argument("demo: --years must be a whole number, not " + v);
            }
        } else if (a == "--seed") {
            try {
                std::size_t used = 0;
                options.seed = std::stoull(v, &used);
                if (used != v.size())
                    throw std::invalid_argument(v);
            } catch (const std::exception &) {
                throw std::invalid_argument("demo: --seed must be a whole number, not " + v);
            }
        } else {
            throw std::invalid_argument("demo: unknown option " + a);
        }
    }
    if (out.empty())
        throw std::invalid_argument("demo: --out FILE is required");
    if (end.empty()) {
        const auto now = std::chrono::system_clock::now();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        options.end =
            korvane::demo::defaultEndDate(DateTime{DateTime::fromCivil(1970, 1, 1).msecs + ms});
    } else {
        const auto d = korvane::jet::parseIsoDateTime(end);
        if (!d || end.size() != 10)
            throw std::invalid_argument("demo: --end must be a date YYYY-MM-DD, not " + end);
        options.end = *d;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto s = korvane::demo::writeDemoNetwork(out, version, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("wrote %s (%s, %ju bytes) in %.2f s\n", out.c_str(),
                version == korvane::jet::JetVersion::Jet4 ? "Jet 4" : "Jet 3",
                static_cast<std::uintmax_t>(std::filesystem::file_size(out)), seconds);
    std::printf("%d instruments, %zu STAT rows, %zu advice rows, days %s to %s\n", s.instruments,
                s.statRows, s.adviceRows, s.firstDay.toIsoString().c_str(),
                s.lastDay.toIsoString().c_str());
    return 0;
}
