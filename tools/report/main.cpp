#include "core/twips.h"
#include "instrument/chartview/chartscene.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/selection/selectionchart.h"
#include "netfile/networkfile.h"
#include "netfile/notice.h"
#include "netfile/programdir.h"
#include "tools/report/reportoptions.h"
#include "tools/report/reportoutput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <cstdio>
#include <memory>

namespace {

using namespace korvane;

void printTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

int usageError(const report::UsageError &error)
{
    printTo(stderr, QStringLiteral("korvane-report: ") + error.message + QLatin1Char('\n'));
    if (error.showUsage)
        printTo(stderr, report::usageText());
    return error.status;
}

// The missing-file notice's texts, then why the file could not be used.
int cannotOpen(const std::string &where, const std::string &reason)
{
    const netfile::Notice notice = netfile::networkNotice(reason);
    QString text = QString::fromStdString(notice.caption) + QLatin1Char('\n');
    for (const std::string &line : notice.lines)
        text += QString::fromStdString(line) + QLatin1Char('\n');
    text += QStringLiteral("korvane-report: cannot open %1: %2\n")
                .arg(QString::fromStdString(where), QString::fromStdString(reason));
    printTo(stderr, text);
    return report::exitNoFile;
}

// A chart drawn at Graph1's size, saved as PNG; false with why when it cannot be.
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
    if (image.isNull() || !image.save(path, "PNG")) {
        why = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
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
    if (options.help) {
        printTo(stdout, report::usageText());
        return report::exitOk;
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

    std::unique_ptr<netfile::NetworkFile> file;
    std::string where;
    try {
        if (options.file) {
            where = options.file->toStdString();
            file = netfile::NetworkFile::openFile(where);
        } else {
            // As the viewer finds it: KOR.ntw, in any case, in the program's folder.
            const std::string programDir = netfile::programDirFrom(
                QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString());
            where = netfile::findNetworkFile(programDir);
            file = netfile::NetworkFile::open(programDir);
        }
    } catch (const std::exception &e) {
        return cannotOpen(where, e.what());
    }

    const QLocale locale; // the system's, from LANG / LC_ALL, as in the window
    const bool several = options.ids.size() > 1;
    int status = report::exitOk;
    for (int id : options.ids) {
        const instrument::Instrument *in = instrument::instrumentById(id);
        instrument::SelectionOptions what;
        what.locale = locale;
        what.statTexts = options.stats;
        what.chart = !options.pngPath.isEmpty();
        const instrument::InstrumentSelection s =
            instrument::computeSelection(*file, in->window, id, what);
        if (!s.shown()) {
            std::fflush(stdout);
            printTo(stderr, report::noDataText(s) + QLatin1Char('\n'));
            std::fflush(stderr);
            status = report::exitNoData;
            continue;
        }
        printTo(stdout, options.json ? report::selectionJson(s, options.stats) + QLatin1Char('\n')
                                     : report::selectionText(s, options.stats));
        if (options.pngPath.isEmpty())
            continue;
        const QString path = report::pngPathFor(options.pngPath, id, several);
        QString why;
        std::fflush(stdout);
        if (writeChart(*file, s, options.chartField, path, why)) {
            printTo(
                stderr,
                QStringLiteral("korvane-report: chart of %1 written to %2\n").arg(id).arg(path));
        } else {
            printTo(stderr,
                    QStringLiteral("korvane-report: no chart of %1: %2\n").arg(id).arg(why));
            if (status == report::exitOk)
                status = report::exitOutputFailed;
        }
    }
    std::fflush(stdout);
    return status;
}
