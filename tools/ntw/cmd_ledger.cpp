/*
 * Implements the add command, which records network files in a ledger. It settles the arguments
 * and the ledger path before anything is opened, makes sure a Qt application object exists, then
 * passes all the paths to one recording call. The outcomes of that call become the printed text
 * and choose between two exit statuses; other failures leave as exceptions.
 */
#include "commands.h"
#include "ledger/ledger.h"
#include "ledger/recording.h"
#include "netfile/networkfile.h"
#include "netfile/networklocation.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <memory>

namespace korvane::ntw {

const char ledgerUsage[] =
    "usage: korvane-ntw ledger add [--ledger LEDGER] FILE|FOLDER...\n"
    "Records in the ledger what each network file published for its newest day, as the\n"
    "program records every file it installs; earlier downloads may come in any order, and a\n"
    "file recorded before changes nothing.\n"
    "  FILE          a network file (KOR.ntw, KORmmddyy.ntw)\n"
    "  FOLDER        its network files (.ntw and .zip), by name\n"
    "  --ledger L    the ledger to write (default: ledger.sqlite in $XDG_DATA_HOME/korvane/,\n"
    "                by default ~/.local/share/korvane/)\n"
    "A ledger that is damaged is set aside beside it, renamed, and a new one begun.\n"
    "exit status: 0 every file recorded (or recorded before), 1 the ledger not written, 3 a file\n"
    "not read (the others are recorded)\n";

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

int cmdLedger(const std::vector<std::string> &argList, tools::CheckedOutput &out)
{
    const ParsedArguments args = parseArguments(argList, {"--ledger"});
    if (args.operands.empty() || args.operands[0] != "add")
        throw UsageError(args.operands.empty() ? "name a command: add"
                                               : "unknown command " + args.operands[0]);
    const std::vector<std::string> paths(args.operands.begin() + 1, args.operands.end());
    if (paths.empty())
        throw UsageError("name a FILE or FOLDER to record");
    std::string ledgerPath = ledger::ledgerPathIn(netfile::userDataFolder());
    if (const std::string *given = args.option("--ledger"))
        ledgerPath = *given;
    if (ledgerPath.empty())
        throw UsageError("no data folder (neither XDG_DATA_HOME nor HOME is set): name --ledger");

    // Qt SQL loads its SQLite driver through the application's plugin paths.
    static int argc = 1;
    // Static because QCoreApplication keeps a reference to argc and uses argv for as long as it
    // lives; an array because argv needs writable characters.
    static char name[] = "korvane-ntw";
    static char *argv[] = {name, nullptr};
    // Qt allows one application object at a time, so this stays null where the caller has one.
    // Declared before book, so the ledger closes while the application still exists.
    const std::unique_ptr<QCoreApplication> app =
        QCoreApplication::instance() ? nullptr : std::make_unique<QCoreApplication>(argc, argv);

    std::unique_ptr<ledger::Ledger> book;
    std::vector<ledger::FileOutcome> outcomes;
    try {
        book = ledger::Ledger::open(ledgerPath);
        // Goes to stderr and leaves the exit status alone; recording carries on.
        if (!book->damageReport().isEmpty())
            std::fputs(("korvane-ntw: " + utf8(book->damageReport()) + "\n").c_str(), stderr);
        outcomes = ledger::recordFiles(*book, paths, ledger::openDownload);
    } catch (const netfile::InstallationError &) {
        // Passed on unchanged, since the class of the error decides the exit status.
        throw;
    } catch (const ledger::LedgerError &e) {
        throw OutputError(e.what());
    }
    const QLocale locale;
    std::string text;
    bool unread = false;
    for (const ledger::FileOutcome &o : outcomes) {
        text += utf8(ledger::outcomeText(o, locale)) + "\n";
        // A file without a result still gets its line of text; it only changes the exit status.
        unread = unread || !o.result;
    }
    text += utf8(ledger::summaryText(outcomes)) + "\n";
    out.write(text);
    return unread ? tools::exitInputFailed : tools::exitOk;
}

} // namespace korvane::ntw
