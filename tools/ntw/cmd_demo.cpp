/*
 * Turns the demo arguments into options, has demo::writeDemoNetwork write the network file and can
 * pack the result into a zip. The arguments are checked before the writing starts, so a mistake
 * ends in a UsageError with no file touched. The network file is made on disk first, at the --out
 * path or under a temporary name in the zip folder, and the archive is built by reading it back.
 * The summary the writer returns gives the archive its name and time and fills the last line of
 * the report.
 */
#include "commands.h"
#include "core/filereplace.h"
#include "jet/csv.h"
#include "jet/jetwriter.h"
#include "tools/ntw/demo/demonetwork.h"
#include "tools/ntw/demo/ziparchive.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvane::ntw {

using jet::DateTime;

const char demoUsage[] =
    "usage: korvane-ntw demo (--out FILE | --zip DIR) [--format jet4|jet3] [--end YYYY-MM-DD]\n"
    "                   [--years N] [--seed S] [--retrain-at DATE[,DATE...]]\n"
    "Writes a made-up network file: 24 instruments, a trading day for every weekday. Files of one\n"
    "seed share every day they both hold, as daily downloads do.\n"
    "  --out FILE        the file to write (only a regular file is replaced)\n"
    "  --zip DIR         also (or only) its download, DIR/KORmmddyy.zip holding KOR.ntw, named\n"
    "                    after the last day as the vendor names it\n"
    "  --format F        jet4 (the default) or jet3\n"
    "  --end DATE        the last day (default: yesterday, or the weekday before it)\n"
    "  --years N         years of trading days, 1 to 200 (default 2)\n"
    "  --seed S          a whole number from 0 to 18446744073709551615 (default 1); the same seed\n"
    "                    gives the same file\n"
    "  --retrain-at D    dates YYYY-MM-DD, separated by commas: a file whose last day is on or\n"
    "                    after one shows every third instrument retrained on it (ids of one\n"
    "                    remainder by 3, chosen by the seed and the date): signals in the year\n"
    "                    before flipped on some days it lost, its statistics worked out again,\n"
    "                    NewTrainDate that date; a file ending before every date is unchanged\n";

namespace {

// A whole number of digits only (no sign, no blanks) within [low, high].
template <typename T> T wholeNumber(const std::string &name, const std::string &text, T low, T high)
{
    T value{};
    const char *end = text.data() + text.size();
    // Overflow is reported through ec instead of wrapping round: 18446744073709551616 as a seed is
    // refused, not read as 0.
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    // Emptiness is tested before text[0] is looked at. from_chars takes a minus sign for signed
    // types, hence the demand for a leading digit; "12x" yields 12 but leaves p short of end and
    // is refused as well.
    const bool digitsOnly = !text.empty() && text[0] >= '0' && text[0] <= '9';
    if (!digitsOnly || ec != std::errc() || p != end || value < low || value > high)
        throw UsageError(name + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not " + text);
    return value;
}

// "YYYY-MM-DD[,YYYY-MM-DD...]": no blanks, no empty date.
std::vector<DateTime> retrainDates(const std::string &text)
{
    std::vector<DateTime> dates;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        // For the last date comma is npos, and substr cuts the huge count off at the end of the
        // text. In "2024-01-05,2024-02-02" the first comma is at 10, so the second date starts at
        // 11.
        const std::string item = text.substr(from, comma - from);
        const auto d = jet::parseIsoDateTime(item);
        // The length test admits the bare date alone, whatever longer forms the parser takes.
        // After a trailing comma the item is empty and the whole list is refused.
        if (!d || item.size() != 10)
            throw UsageError("--retrain-at must be dates YYYY-MM-DD separated by commas, not \"" +
                             text + "\"");
        dates.push_back(*d);
        if (comma == std::string::npos)
            return dates;
        from = comma + 1;
    }
}

} // namespace

jet::JetVersion formatOption(const ParsedArguments &args)
{
    const std::string *v = args.option("--format");
    // The names are matched exactly, so "JET4" is refused.
    if (v == nullptr || *v == "jet4")
        return jet::JetVersion::Jet4;
    if (*v == "jet3")
        return jet::JetVersion::Jet3;
    throw UsageError("--format must be jet4 or jet3, not " + *v);
}

int cmdDemo(const std::vector<std::string> &argList, tools::CheckedOutput &out)
{
    const ParsedArguments args = parseArguments(
        argList, {"--out", "--zip", "--format", "--end", "--years", "--seed", "--retrain-at"});
    if (!args.operands.empty())
        throw UsageError("unexpected argument " + args.operands.front());
    const std::string *outPath = args.option("--out");
    const std::string *zipFolder = args.option("--zip");
    // An option with an empty value counts as absent. Past this test zipFolder can be dereferenced
    // whenever outPath gives no path.
    if ((outPath == nullptr || outPath->empty()) && (zipFolder == nullptr || zipFolder->empty()))
        throw UsageError("--out FILE or --zip DIR is required");
    const jet::JetVersion version = formatOption(args);
    demo::DemoOptions options;
    if (const std::string *v = args.option("--years"))
        options.years = wholeNumber<int>("--years", *v, 1, 200);
    if (const std::string *v = args.option("--seed"))
        options.seed = wholeNumber<std::uint64_t>("--seed", *v, 0, UINT64_MAX);
    if (const std::string *v = args.option("--retrain-at"))
        options.retrainAt = retrainDates(*v);
    if (const std::string *end = args.option("--end")) {
        const auto d = jet::parseIsoDateTime(*end);
        if (!d || end->size() != 10)
            throw UsageError("--end must be a date YYYY-MM-DD, not " + *end);
        // The check needs options.years, so --years is read first. With --years 200 an end in the
        // year 300 gives 100 and passes, while one in 299 gives 99 and is refused.
        options.end = *d;
        // The first day must stay within the dates a Jet file holds (from the year 100).
        if (d->toCivil().year - options.years < 100)
            throw UsageError("--end " + *end + " less " + std::to_string(options.years) +
                             " years lies before the year 100");
    } else {
        // The clock counts from the start of 1970 in UTC, and adding that count to the DateTime of
        // that day gives the present moment. The default end therefore follows the UTC day, not
        // the local one.
        const auto now = std::chrono::system_clock::now();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        options.end = demo::defaultEndDate(DateTime{DateTime::fromCivil(1970, 1, 1).msecs + ms});
    }

    // Without --out the file is written beside the archive for the moment.
    const std::string path = outPath && !outPath->empty()
                                 ? *outPath
                                 : (std::filesystem::path(*zipFolder) / ".KOR.ntw.demo").string();
    // A steady clock, so that setting the system time meanwhile does not distort the figure. The
    // time reported includes the packing when there is a zip.
    const auto started = std::chrono::steady_clock::now();
    demo::DemoSummary s;
    try {
        s = demo::writeDemoNetwork(path, version, options);
    } catch (const jet::WriteError &e) {
        throw OutputError(e.what());
    }
    // Taken here because a temporary file is gone by the time the messages are printed, and both
    // of them give this size.
    const std::uintmax_t bytes = std::filesystem::file_size(path);
    std::string zipPath;
    if (zipFolder && !zipFolder->empty()) {
        std::ifstream in(path, std::ios::binary);
        demo::ZipEntry entry;
        entry.name = "KOR.ntw";
        entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // True just when the temporary name was used; a file asked for with --out stays. The data
        // are already in the entry, so the archive no longer needs the file.
        if (path != (outPath ? *outPath : std::string()))
            std::filesystem::remove(path);
        // The day comes from the summary of what was written, not from the option.
        const auto last = s.lastDay.toCivil();
        // The entry's time: the evening of the last day, as the file's own date.
        entry.modified = static_cast<std::time_t>((s.lastDay.days() - 25569) * 86400 + 18 * 3600);
        zipPath = (std::filesystem::path(*zipFolder) /
                   demo::downloadName(last.year, last.month, last.day))
                      .string();
        try {
            // The archive is built whole in memory and written in one piece at offset 0. The
            // callback borrows zip by reference, so zip has to outlive the replaceFile call.
            const std::string zip = demo::zipArchive({entry});
            core::replaceFile(zipPath, [&zip](core::FileReplacement &r) {
                r.writeAt(0, zip.data(), zip.size());
            });
        } catch (const std::exception &e) {
            throw OutputError(e.what());
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[512];
    if (outPath && !outPath->empty()) {
        std::snprintf(line, sizeof line, "wrote %s (%s, %ju bytes) in %.2f s\n", path.c_str(),
                      version == jet::JetVersion::Jet4 ? "Jet 4" : "Jet 3", bytes, seconds);
        out.write(line);
    }
    if (!zipPath.empty()) {
        std::snprintf(line, sizeof line, "wrote %s (KOR.ntw, %s, %ju bytes, %ju packed)\n",
                      zipPath.c_str(), version == jet::JetVersion::Jet4 ? "Jet 4" : "Jet 3", bytes,
                      static_cast<std::uintmax_t>(std::filesystem::file_size(zipPath)));
        out.write(line);
    }
    std::snprintf(line, sizeof line,
                  "%d instruments, %zu STAT rows, %zu advice rows, days %s to %s\n", s.instruments,
                  s.statRows, s.adviceRows, s.firstDay.toIsoString().c_str(),
                  s.lastDay.toIsoString().c_str());
    // The results of these writes are not looked at here: out keeps the first failure, and its
    // owner can still ask for it.
    out.write(line);
    return tools::exitOk;
}

} // namespace korvane::ntw
