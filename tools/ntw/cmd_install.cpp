/*
 * Carries one install from arguments to report, and also lists the archive. A FILE and a --restore
 * date differ in how the source path is found and then take the same road: read and preview,
 * refuse older data, ask, install, then do the follow-up work. Nothing is replaced before
 * installer::installFile, so each earlier exit leaves the installed file as it was. Whatever goes
 * wrong after it is gathered as a problem and printed at the end, without changing the exit
 * status. Messages to standard error about a refusal follow a flush of out, which keeps them
 * behind the preview.
 */
#include "commands.h"
#include "core/installpaths.h"
#include "installer/archivefolder.h"
#include "installer/installbriefing.h"
#include "installer/installhooks.h"
#include "installer/installplace.h"
#include "installer/networkinstall.h"
#include "installer/preview.h"
#include "jet/reader.h"
#include "ledger/ledger.h"
#include "ledger/recording.h"
#include "netfile/networklocation.h"

#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace korvane::ntw {

const char installUsage[] =
    "usage: korvane-ntw install [--file PATH] [--yes] [--force] [--keep N] [--briefing] FILE\n"
    "       korvane-ntw install [--file PATH] --list\n"
    "       korvane-ntw install [--file PATH] [--yes] [--keep N] --restore DATE\n"
    "Installs a downloaded network file: prints what it holds and what changed against the\n"
    "installed file, then replaces the installed file whole and keeps it in archive/ beside it,\n"
    "named by its newest date.\n"
    "  FILE            the download, KORmmddyy.zip holding KOR.ntw, or a network file\n"
    "  --file PATH     the installed network file (default: KOR.ntw where the viewer finds it,\n"
    "                  beside the program, then in the user's data folder); the new file goes\n"
    "                  into its folder when that is writable, else into the user's data folder\n"
    "  --yes           install without asking (else asked on a terminal; not installed when\n"
    "                  there is none)\n"
    "  --force         install also a file whose data are older than the installed file's\n"
    "  --keep N        earlier files kept in the archive, 1 to 1000 (default: the setting, 10)\n"
    "  --briefing      once installed, writes the briefing of the new file, compared with the\n"
    "                  file it replaced, into archive/briefing-YYYY-MM-DD/index.html (as\n"
    "                  korvane-report --html); a page not written leaves the install done\n"
    "  --list          the earlier files: date, bytes, when installed, path, newest first\n"
    "  --restore DATE  installs the earlier file of DATE (YYYY-MM-DD, or as --list names it)\n"
    "exit status: 0 installed (or the file is installed already), 1 not written, 2 usage,\n"
    "3 FILE not read, 5 KORVANE not installed completely, 6 not installed (an older file\n"
    "without --force, or not confirmed)\n";

namespace {

void printLine(tools::CheckedOutput &out, const QString &line)
{
    out.write(line.toStdString() + "\n");
}

// Where the installed file is and where a new one goes.
struct Place {
    std::string current; // the installed file, "" when there is none
    installer::InstallTarget target;
};

// current is what the new file is compared with and target is where it goes. They can lie in
// different folders, when the installed file's own folder cannot be written.
Place placeOf(const ParsedArguments &args)
{
    Place place;
    if (const std::string *file = args.option("--file")) {
        if (file->empty())
            throw UsageError("--file needs a path");
        // Exactly where it says: a folder that cannot be written is an error, not a move.
        netfile::NetworkFileSearch named;
        named.argument = *file;
        const netfile::NetworkFileLocation where = netfile::locateNetworkFile(named);
        place.current = where.found ? where.path : "";
        // The path is passed on even when no file is there yet, so a first install can create it
        // under the name given. The empty last argument leaves no user data folder to move to.
        place.target = installer::installTarget(where.path, where.folder, {});
        return place;
    }
    const std::string programDir = core::executableFolder();
    const std::string data = netfile::userDataFolder();
    const netfile::NetworkFileLocation where =
        netfile::locateNetworkFile({programDir,
                                    data,
                                    {},
                                    core::runsInstalled(programDir),
                                    netfile::folderWritable(programDir)});
    place.current = where.found ? where.path : "";
    // Here the user's data folder is passed along, as the place to use when the found folder is
    // not writable.
    place.target = installer::installTarget(place.current, where.folder, data);
    return place;
}

int keepOption(const ParsedArguments &args)
{
    const std::string *v = args.option("--keep");
    // Without the option the stored setting decides.
    if (v == nullptr)
        return installer::archiveKeepSetting();
    int keep = 0;
    // An empty value sets ec, so the test stops before it reaches (*v)[0]. "10x" leaves end short
    // of the text's end, and "-3" parses but falls below 1; 1 and 1000 themselves pass.
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), keep);
    if (ec != std::errc() || end != v->data() + v->size() || keep < 1 || keep > 1000 ||
        (*v)[0] == '+')
        throw UsageError("--keep must be a whole number from 1 to 1000, not " + *v);
    return keep;
}

bool confirmed(const ParsedArguments &args, tools::CheckedOutput &out)
{
    // The order matters: --yes answers before the terminal is looked at, so a script can install
    // with no terminal at all.
    if (args.flag("--yes"))
        return true;
    // With no terminal the answer is no, and whatever is piped in stays unread.
    if (::isatty(STDIN_FILENO) == 0)
        return false;
    out.write("Install? [y/N] ");
    // The prompt ends without a newline and could otherwise sit in the buffer while getline waits
    // for an answer.
    out.flush();
    std::string answer;
    std::getline(std::cin, answer);
    // The first letter decides, so "yes" and "Y" install. An empty line or the end of input leaves
    // answer empty and counts as no.
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void printArchive(const std::string &folder, tools::CheckedOutput &out)
{
    for (const installer::ArchivedFile &f : installer::listArchive(folder)) {
        char line[1024];
        std::snprintf(line, sizeof line, "%-14s %12ju  %s  %s\n",
                      installer::archiveId(f.name).c_str(), static_cast<std::uintmax_t>(f.size),
                      f.installed.toLocalTime().toString(Qt::ISODate).toStdString().c_str(),
                      f.path.c_str());
        out.write(line);
    }
}

} // namespace

int cmdInstall(const std::vector<std::string> &argList, tools::CheckedOutput &out)
{
    const ParsedArguments args = parseArguments(argList, {"--file", "--keep", "--restore"},
                                                {"--yes", "--force", "--list", "--briefing"});
    // The combinations are settled before any file is looked for, so contradictory arguments end
    // as a usage error whatever is on the disk.
    const bool list = args.flag("--list");
    const std::string *restore = args.option("--restore");
    if (list && (restore || !args.operands.empty()))
        throw UsageError("--list takes no FILE and no --restore");
    if (args.flag("--briefing") && (list || restore))
        throw UsageError("--briefing is for installing a FILE");
    if (restore && !args.operands.empty())
        throw UsageError("--restore DATE takes no FILE");
    if (!list && !restore && args.operands.size() != 1)
        throw UsageError(args.operands.empty() ? "FILE is required"
                                               : "unexpected argument " + args.operands[1]);
    // Read ahead of the --list branch, so a bad --keep is refused there too, although a listing
    // has no use for the number.
    const int keep = keepOption(args);
    const Place place = placeOf(args);
    if (list) {
        // This is the archive beside the place a new file would go to, the same one --restore
        // searches. When the target has moved to the user's data folder, the archive there is
        // listed.
        printArchive(place.target.folder, out);
        return tools::exitOk;
    }

    std::string source;
    if (restore) {
        const auto files = installer::listArchive(place.target.folder);
        const std::optional<installer::ArchivedFile> file =
            installer::findArchived(files, *restore);
        if (!file)
            throw InputError("no earlier file of " + *restore + " in " +
                             installer::archiveFolder(place.target.folder));
        // From here on a restored file is treated like a download that happens to lie in the
        // archive.
        source = file->path;
    } else {
        source = args.operands.front();
    }

    installer::ReadOffer offer;
    try {
        // Both files are compared here without changing either; an empty current means there is
        // nothing to compare with. The two kinds of failure stay apart because they lead to
        // different exit statuses: a broken installation is not the fault of FILE.
        offer = installer::readAndPreview(source, place.current, QLocale());
    } catch (const netfile::InstallationError &e) {
        throw jet::ReaderUnavailable(e.what());
    } catch (const netfile::OpenError &e) {
        throw InputError(source + " cannot be installed: " + e.reason() +
                         ". Nothing was installed.");
    }
    // These refer into offer, which must stay alive and unmoved until the end: the bytes are
    // installed from it and the live record is fed from it.
    installer::Candidate &candidate = offer.candidate;
    const installer::Preview &preview = offer.preview;
    for (const QString &line : installer::previewLines(preview, QLocale()))
        printLine(out, line);
    // The file is installed already, which counts as success. Leaving here skips the question, the
    // archive, the live record and also --briefing.
    if (preview.identical)
        return tools::exitOk;
    out.write("Install into: " + place.target.path +
              (place.target.movedToUserData
                   ? " (the user's data folder: the installed file's folder cannot be written)"
                   : "") +
              "\n");
    // Restoring is exempt, since going back to older data is its purpose. --yes does not stand in
    // for --force: an older download given with --yes alone still ends here with status 6.
    if (preview.older() && !restore && !args.flag("--force")) {
        out.flush();
        std::fputs("korvane-ntw: not installed: its data are older than the installed file's "
                   "(--force installs it)\n",
                   stderr);
        return tools::exitNotConfirmed;
    }
    if (!confirmed(args, out)) {
        out.flush();
        std::fputs("korvane-ntw: not installed: --yes installs without asking\n", stderr);
        return tools::exitNotConfirmed;
    }
    installer::InstallOptions options;
    options.keep = keep;
    installer::InstallResult result;
    try {
        // The bytes already read and previewed are installed, so a source changed on disk while
        // the question stood open makes no difference. The date passed is the newest one of the
        // file being replaced, or a null QDate when there is none.
        result = installer::installFile(candidate.bytes, place.target,
                                        preview.installed ? preview.installed->newest : QDate(),
                                        options);
    } catch (const installer::InstallError &e) {
        throw OutputError(std::string("cannot install ") + source + ": " + e.what() +
                          ". The installed file is unchanged.");
    }
    out.write("Installed: " + result.path + "\n");
    if (!result.archived.empty())
        out.write("The earlier file is kept as " + result.archived + "\n");
    for (const std::string &pruned : result.pruned)
        out.write("Removed from the archive: " + pruned + "\n");
    // The new file is in place by now. Later trouble is therefore added to this list instead of
    // being thrown, which would make a finished install look like a failed one.
    std::vector<std::string> problems = result.problems;
    const installer::InstalledFile installedFile{source, result.path, result.archived,
                                                 preview.incoming.newest, restore != nullptr};
    for (std::string &problem : installer::afterInstall(installedFile))
        problems.push_back(std::move(problem));
    // What the installed file published goes into the live record, as the viewer records it.
    if (const std::string data = netfile::userDataFolder(); !data.empty() && candidate.file) {
        try {
            // Skipped without a message when there is no user data folder or the candidate carries
            // no parsed file. Damage found in the ledger is reported, yet the new file is still
            // recorded.
            const std::unique_ptr<ledger::Ledger> book =
                ledger::Ledger::open(ledger::ledgerPathIn(data));
            if (!book->damageReport().isEmpty())
                problems.push_back(book->damageReport().toStdString());
            ledger::recordFile(*book, *candidate.file);
        } catch (const std::exception &e) {
            problems.push_back(std::string("the live record was not kept: ") + e.what());
        }
    }
    // After the live record, so that the page's live figures count the file just installed.
    if (args.flag("--briefing")) {
        // A missing live record does not stop the page: it is written and the gap is named among
        // the problems. An exception here costs the page alone.
        try {
            const installer::InstalledBriefing briefing = installer::writeInstalledBriefing(
                installedFile, {QDate(), QLocale(), netfile::userDataFolder()});
            if (!briefing.ledgerProblem.isEmpty())
                problems.push_back("the briefing has no live record: " +
                                   briefing.ledgerProblem.toStdString());
            out.write("Briefing written to " + briefing.page.toStdString() + "\n");
        } catch (const std::exception &e) {
            problems.push_back(e.what());
        }
    }
    for (const std::string &problem : problems)
        std::fputs(("korvane-ntw: " + problem + "\n").c_str(), stderr);
    // Success even when problems were printed, because the status tells whether the file was
    // installed.
    return tools::exitOk;
}

} // namespace korvane::ntw
