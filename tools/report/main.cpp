#include "core/filereplace.h"
#include "core/installpaths.h"
#include "core/twips.h"
#include "instrument/briefing/briefing.h"
#include "instrument/chartview/chartscene.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/selection/selectionchart.h"
#include "instrument/trust/trustsheet.h"
#include "ledger/ledger.h"
#include "ledger/liveboard.h"
#include "ledger/livebriefing.h"
#include "netfile/installation.h"
#include "netfile/networkfile.h"
#include "netfile/networklocation.h"
#include "netfile/notice.h"
#include "netfile/programdir.h"
#include "tools/common/tooloutput.h"
#include "tools/report/boardoutput.h"
#include "tools/report/orderedwriters.h"
#include "tools/report/reportlive.h"
#include "tools/report/reportoptions.h"
#include "tools/report/reportoutput.h"
#include "tools/report/reporttrust.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace korvane;

// Standard output, checked: a script that reads the report must never get a truncated text and
// success.
tools::CheckedOutput &standardOutput()
{
    static tools::CheckedOutput out(stdout, "standard output");
    return out;
}

void printTo(std::FILE *stream, std::string_view bytes)
{
    if (stream == stdout)
        standardOutput().write(bytes);
    else
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

void printTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    printTo(stream, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Ends the run when standard output could not be written, with why.
int outputFailed()
{
    printTo(stderr, QStringLiteral("korvane-report: %1\n")
                        .arg(QString::fromStdString(standardOutput().errorMessage())));
    return report::exitOutputFailed;
}

// What a message on standard error follows: what is on standard output so far.
bool flushOutput()
{
    return standardOutput().flush();
}

int usageError(const report::UsageError &error)
{
    printTo(stderr, QStringLiteral("korvane-report: ") + error.message + QLatin1Char('\n'));
    if (error.showUsage)
        printTo(stderr, report::usageText());
    return error.status;
}

// The missing-file notice's texts, then the file tried and why it could not be used.
int cannotOpen(const std::string &where, const std::string &folder, const std::string &reason)
{
    netfile::Notice notice = netfile::networkNotice(reason);
    notice.folder = folder;
    QString text = QString::fromStdString(notice.caption) + QLatin1Char('\n');
    for (const std::string &line : notice.lines)
        text += QString::fromStdString(line) + QLatin1Char('\n');
    text += QString::fromStdString(netfile::folderLine(notice)) + QLatin1Char('\n');
    text += QStringLiteral("korvane-report: cannot open %1: %2\n")
                .arg(QString::fromStdString(where), QString::fromStdString(reason));
    printTo(stderr, text);
    return report::exitNoFile;
}

// What the installation lacks, one line each; nothing can be read without it.
int notInstalled(const std::vector<std::string> &problems)
{
    for (const std::string &line : netfile::installationNotice(problems).lines)
        printTo(stderr, QStringLiteral("korvane-report: ") + QString::fromStdString(line) +
                            QLatin1Char('\n'));
    return report::exitNotInstalled;
}

// A chart drawn at Graph1's size, saved as PNG; false with why when it cannot be. The file is
// replaced whole or not at all, and a failed write (a full disk) is reported, not ignored.
bool writeChart(netfile::NetworkFile &file, const instrument::InstrumentSelection &selection,
                const QString &chartField, const QString &path, QString &why)
{
    instrument::ChartControl chart;
    const instrument::ChartResult result =
        instrument::drawSelectionChart(chart, selection, file, chartField);
    if (!result.drawn()) {
        why = result.message;
        return false;
    }
    const QSize size = core::twipsSize(instrument::graph1Width, instrument::graph1Height);
    const QImage image = instrument::ChartScene::renderImage(chart, size);
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        why = QStringLiteral("cannot draw the chart as PNG");
        return false;
    }
    // A device or a pipe (/dev/stdout, a FIFO) is written in place: replacing it with a file
    // would destroy it.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.flush()) {
            why = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
            return false;
        }
        out.close();
        if (out.error() != QFileDevice::NoError) {
            why = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
            return false;
        }
        return true;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit()) {
        why = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

// The briefing page of the open file into options.htmlDir, compared with --since when given, with
// the live record of the user's ledger. An instrument without data is named as on the board, and
// the page is written all the same.
int writeBriefingPage(netfile::NetworkFile &file, const report::ReportOptions &options,
                      const QLocale &locale)
{
    std::unique_ptr<netfile::NetworkFile> since;
    if (!options.sinceFile.isEmpty()) {
        const std::string path = QFile::encodeName(options.sinceFile).toStdString();
        const std::string folder =
            QFile::encodeName(QFileInfo(options.sinceFile).absolutePath()).toStdString();
        try {
            since = netfile::NetworkFile::openFile(path);
        } catch (const netfile::InstallationError &e) {
            return notInstalled({e.what()});
        } catch (const netfile::OpenError &e) {
            return cannotOpen(path, folder, e.reason());
        } catch (const std::exception &e) {
            return cannotOpen(path, folder, e.what());
        }
    }
    instrument::briefing::BriefingOptions what;
    what.today = options.today.value_or(QDate::currentDate());
    what.ids = options.ids;
    what.locale = locale;
    // The live record from the user's ledger, when there is one; the page without it else.
    QString ledgerProblem;
    const instrument::briefing::Briefing briefing =
        ledger::liveBriefing(file, since.get(), what, netfile::userDataFolder(), &ledgerProblem);
    if (!ledgerProblem.isEmpty())
        printTo(stderr, QStringLiteral("korvane-report: no live record: %1\n").arg(ledgerProblem));
    QString path;
    try {
        path = instrument::briefing::writeBriefing(briefing, options.htmlDir, locale);
    } catch (const std::exception &e) {
        printTo(stderr, QStringLiteral("korvane-report: the briefing was not written: %1\n")
                            .arg(QString::fromUtf8(e.what())));
        return report::exitOutputFailed;
    }
    printTo(stderr, QStringLiteral("korvane-report: briefing written to %1\n").arg(path));
    int status = report::exitOk;
    for (const instrument::briefing::BriefingInstrument &in : briefing.instruments) {
        if (in.shown())
            continue;
        const instrument::BoardRow &row = in.board;
        printTo(stderr, QStringLiteral("korvane-report: %1 %2 (%3): %4\n")
                            .arg(row.id)
                            .arg(row.name, instrument::windowName(row.window), row.problem));
        status = report::exitNoData;
    }
    return status;
}

// The live record of the instruments named: what the ledger in the user's data folder holds
// for each, judged by the open file. No ledger yet is a record without days; a damaged one is
// named and left where it is (the viewer sets it aside).
int writeLive(netfile::NetworkFile &file, const report::ReportOptions &options,
              const QLocale &locale)
{
    const std::string path = ledger::ledgerPathIn(netfile::userDataFolder());
    std::unique_ptr<ledger::Ledger> book;
    try {
        if (!path.empty())
            book = ledger::Ledger::open(path, ledger::Ledger::Mode::ReadOnly);
    } catch (const ledger::LedgerError &e) {
        printTo(stderr, QStringLiteral("korvane-report: %1\n").arg(QString::fromUtf8(e.what())));
        return report::exitNoFile;
    }
    int status = report::exitOk;
    for (int id : options.ids) {
        instrument::SelectionOptions what;
        what.locale = locale;
        what.chart = false;
        const instrument::InstrumentSelection s =
            instrument::computeSelection(file, instrument::instrumentById(id)->window, id, what);
        if (!s.shown()) {
            if (!flushOutput())
                return outputFailed();
            printTo(stderr, report::noDataText(s) + QLatin1Char('\n'));
            status = report::exitNoData;
            continue;
        }
        std::vector<instrument::live::PublishedDay> days;
        try {
            if (book)
                days = book->days(id);
        } catch (const ledger::LedgerError &e) {
            printTo(stderr,
                    QStringLiteral("korvane-report: %1\n").arg(QString::fromUtf8(e.what())));
            return report::exitNoFile;
        }
        const instrument::live::LiveFigures figures =
            instrument::live::liveFigures(days, instrument::trust::trustSheet(s));
        if (options.json)
            printTo(stdout, report::liveJson(s, figures) + "\n");
        else
            printTo(stdout, report::liveText(s, figures, locale));
        if (standardOutput().failed())
            return outputFailed();
    }
    return standardOutput().finish() ? status : outputFailed();
}

// Qt's note that XDG_RUNTIME_DIR is unset says nothing about the report: keep it off stderr.
QtMessageHandler qtHandler = nullptr;
void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const auto parsed = report::parseReportArguments(args);
    if (const auto *error = std::get_if<report::UsageError>(&parsed))
        return usageError(*error);
    const report::ReportOptions &options = std::get<report::ReportOptions>(parsed);
    if (options.help || options.version) {
        printTo(stdout, options.help ? report::usageText()
                                     : QStringLiteral("korvane-report %1\n")
                                           .arg(QString::fromLatin1(tools::programVersion)));
        return standardOutput().finish() ? report::exitOk : outputFailed();
    }

    // Only the chart needs a GUI platform; the report never shows a window, so it draws
    // offscreen unless told otherwise, with or without a display.
    qtHandler = qInstallMessageHandler(filterMessages);
    std::unique_ptr<QCoreApplication> app;
    if (!options.pngPath.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The report speaks English: so do the system's error texts in its messages. Dates and
    // numbers keep following the locale.
    std::setlocale(LC_MESSAGES, "C");

    // The installation before the file: without the reader nothing can be read.
    netfile::InstallationCheck installation;
    netfile::checkReaderProgram(installation);
    if (!installation.canRun)
        return notInstalled(installation.problems);

    const QLocale locale; // the system's, from LANG / LC_ALL, as in the window
    if (options.mode == report::ReportMode::Diff) {
        // Both files exactly as named; each is only read, the two at once (each by a reader
        // process of its own). A failure is reported for the older file first.
        const QString paths[2] = {options.olderFile, options.newerFile};
        const auto open = [](const QString &name) {
            return netfile::NetworkFile::openFile(QFile::encodeName(name).toStdString());
        };
        std::future<std::unique_ptr<netfile::NetworkFile>> reading[2] = {
            std::async(std::launch::async, open, paths[0]),
            std::async(std::launch::async, open, paths[1])};
        std::unique_ptr<netfile::NetworkFile> files[2];
        for (int i = 0; i < 2; ++i) {
            const std::string path = QFile::encodeName(paths[i]).toStdString();
            const std::string folder =
                QFile::encodeName(QFileInfo(paths[i]).absolutePath()).toStdString();
            try {
                files[i] = reading[i].get();
            } catch (const netfile::InstallationError &e) {
                return notInstalled({e.what()});
            } catch (const netfile::OpenError &e) {
                return cannotOpen(path, folder, e.reason());
            } catch (const std::exception &e) {
                return cannotOpen(path, folder, e.what());
            }
        }
        const instrument::NetworkDiff diff = instrument::compareNetworkFiles(*files[0], *files[1]);
        if (options.json)
            printTo(stdout, report::diffJsonLines(diff));
        else
            printTo(stdout, instrument::diffText(diff, locale));
        if (!standardOutput().finish())
            return outputFailed();
        return options.exitCode && !diff.identical() ? report::exitChanged : report::exitOk;
    }

    std::unique_ptr<netfile::NetworkFile> file;
    netfile::NetworkFileLocation where;
    try {
        if (options.file) {
            // Exactly the file named (a folder there is no network file).
            where.path = QFile::encodeName(*options.file).toStdString();
            netfile::NetworkFileSearch named;
            named.argument = where.path;
            where.folder = netfile::locateNetworkFile(named).folder;
        } else {
            // As the viewer finds it: KOR.ntw, in any case, in the program's folder, then in the
            // user's data folder.
            const std::string programDir = netfile::programDirFrom(
                QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString());
            where = netfile::locateNetworkFile({programDir,
                                                netfile::userDataFolder(),
                                                {},
                                                core::runsInstalled(programDir),
                                                netfile::folderWritable(programDir)});
        }
        file = netfile::NetworkFile::openFile(where.path);
    } catch (const netfile::InstallationError &e) {
        return notInstalled({e.what()});
    } catch (const netfile::OpenError &e) {
        return cannotOpen(where.path, where.folder, e.reason());
    } catch (const std::exception &e) {
        return cannotOpen(where.path, where.folder, e.what());
    }

    if (options.mode == report::ReportMode::Briefing)
        return writeBriefingPage(*file, options, locale);
    if (options.live)
        return writeLive(*file, options, locale);

    if (options.mode == report::ReportMode::Board) {
        const QDate today = options.today.value_or(QDate::currentDate());
        std::vector<instrument::BoardRow> rows = instrument::signalBoard(*file, today, locale);
        // The Live group from the user's ledger, when there is one; the board without it else.
        try {
            const std::string ledgerPath = ledger::ledgerPathIn(netfile::userDataFolder());
            if (const auto book =
                    ledgerPath.empty()
                        ? nullptr
                        : ledger::Ledger::open(ledgerPath, ledger::Ledger::Mode::ReadOnly))
                ledger::fillLiveColumns(rows, *book, *file);
        } catch (const ledger::LedgerError &e) {
            printTo(stderr, QStringLiteral("korvane-report: no live columns: %1\n")
                                .arg(QString::fromUtf8(e.what())));
        }
        if (options.json)
            printTo(stdout, report::boardJsonLines(rows));
        else
            printTo(stdout,
                    options.csv ? instrument::boardCsv(rows) : report::boardText(rows, locale));
        if (!standardOutput().finish())
            return outputFailed();
        // As for instruments named one by one: what has no data is named, and the status says so.
        int status = report::exitOk;
        for (const instrument::BoardRow &row : rows) {
            if (row.problem.isEmpty())
                continue;
            printTo(stderr, QStringLiteral("korvane-report: %1 %2 (%3): %4\n")
                                .arg(row.id)
                                .arg(row.name, instrument::windowName(row.window), row.problem));
            status = report::exitNoData;
        }
        return status;
    }

    const bool several = options.ids.size() > 1;
    int status = report::exitOk;
    if (options.csv)
        printTo(stdout, report::statValuesCsvHeading());
    // The selections are worked out one by one (they read the file's shared record sets); their
    // texts, most of the work for a report of every row, are written by the processor's cores
    // meanwhile, and printed in order as each is ready. A chart is drawn by this thread: with
    // --png everything stays here.
    const unsigned workers =
        options.pngPath.isEmpty() ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 0;
    report::OrderedWriters writers(workers, locale,
                                   [&options, &locale](const instrument::InstrumentSelection &s,
                                                       const instrument::StatCellWriter &cells) {
                                       return report::instrumentOutput(s, options, cells, locale);
                                   });
    const auto printReady = [&](bool wait) {
        while (std::optional<report::OrderedWriters::Done> done = writers.next(wait)) {
            if (!done->noData.isEmpty()) {
                if (!flushOutput())
                    return false;
                printTo(stderr, done->noData + QLatin1Char('\n'));
                std::fflush(stderr);
                if (status == report::exitOk)
                    status = report::exitNoData;
                continue;
            }
            printTo(stdout, done->text);
            if (standardOutput().failed())
                return false;
        }
        return true;
    };
    for (int id : options.ids) {
        const instrument::Instrument *in = instrument::instrumentById(id);
        instrument::SelectionOptions what;
        what.locale = locale;
        what.chart = !options.pngPath.isEmpty();
        auto s = std::make_shared<const instrument::InstrumentSelection>(
            instrument::computeSelection(*file, in->window, id, what));
        writers.add(s);
        if (!printReady(false))
            return outputFailed();
        if (options.pngPath.isEmpty() || !s->shown())
            continue;
        const QString path = report::pngPathFor(options.pngPath, id, several);
        QString why;
        if (!flushOutput())
            return outputFailed();
        if (writeChart(*file, *s, options.chartField, path, why)) {
            printTo(
                stderr,
                QStringLiteral("korvane-report: chart of %1 written to %2\n").arg(id).arg(path));
        } else {
            printTo(stderr,
                    QStringLiteral("korvane-report: no chart of %1: %2\n").arg(id).arg(why));
            // An output that failed weighs more than an instrument without data.
            status = report::exitOutputFailed;
        }
    }
    if (!printReady(true))
        return outputFailed();
    if (!standardOutput().finish())
        return outputFailed();
    return status;
}
