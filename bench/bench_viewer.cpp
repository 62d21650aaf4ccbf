// The viewer offscreen: start-up to the idle main window, a full selection in an instrument
// window, its trust page, the Signal Board opened, and a column chart drawn and zoomed in the
// chart view.
#include "app/mainwindow.h"
#include "bench/benchargs.h"
#include "instrument/board/signalboard.h"
#include "instrument/chartlogic/chartoperations.h"
#include "instrument/chartview/chartview.h"
#include "instrument/logic/windowkind.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardwindow.h"
#include "netfile/session.h"
#include "tests/support/widgets/seamdoubles.h"
#include "tools/ntw/demo/demonetwork.h"

#include <QApplication>
#include <QChart>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

using namespace korvane;

namespace {

// Start-up: program folder, caption, the network file opened, its age checked, the main window
// shown and painted. dir holds KOR.ntw.
void startUp(benchmark::State &state, const std::string &dir)
{
    testsupport::RecordingNotices notices;
    for (auto _ : state) {
        // Start-up must not leave an event loop that is not running.
        testsupport::ObservedEnd end;
        app::AppContext context;
        context.notices = &notices;
        context.programEnd = &end;
        context.programLocation = [dir] { return dir; };
        // The file beside the program only, and an installation taken as complete: nothing
        // depends on this machine's data folder or fonts.
        context.userDataFolder = [] { return std::string(); };
        context.checkInstallation = [](const std::string &) {
            return netfile::InstallationCheck{};
        };
        auto window = std::make_unique<app::MainWindow>(context);
        if (!window->load()) {
            state.SkipWithError("start-up did not reach the idle main window");
            break;
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The Signal Board opened on the open file: the 24 selections worked out, the window built and
// painted; closed again between the runs.
void signalBoard(benchmark::State &state, const std::string &dir)
{
    const std::unique_ptr<netfile::NetworkFile> file = netfile::NetworkFile::open(dir);
    const QDate today = QDate::currentDate();
    QMdiArea area;
    area.resize(1600, 1000);
    area.show();
    QCoreApplication::processEvents();
    std::size_t shown = 0;
    for (auto _ : state) {
        auto *board = instrument::SignalBoardWindow::open(
            &area, instrument::signalBoard(*file, today), today);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(board->grab());
        shown = static_cast<std::size_t>(board->view()->model()->rowCount());
        state.PauseTiming();
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(shown);
}

// A full selection (clear, bind, net-profit chart, summary, advice, stop levels) in an offscreen
// Cur window, until the window has painted; the six instruments of the window in turn.
void selection(benchmark::State &state, const std::string &dir)
{
    netfile::Session session;
    session.network = netfile::NetworkFile::open(dir);
    QMdiArea area;
    area.resize(1280, 960);
    area.show();
    instrument::InstrumentWindow *window =
        instrument::InstrumentWindow::open(&area, instrument::WindowKind::Cur, session);
    window->setMessagePresenter([](const QString &, const QString &) {});
    QCoreApplication::processEvents();
    int button = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        window->pressButton(button % 6 + 1);
        QCoreApplication::processEvents();
        rows += static_cast<std::int64_t>(window->data1().recordset().recordCount());
        ++button;
    }
    if (!window->problem().isEmpty())
        state.SkipWithError(window->problem().toStdString().c_str());
    state.counters["rows_per_selection"] = static_cast<double>(rows) / std::max(1, button);
}

// The trust page of a Cur window opened on a freshly selected instrument: the sheet worked out
// from its STAT rows (every day's stop levels among them), the tables and charts filled and the
// page painted. The selection itself is not timed.
void trustPage(benchmark::State &state, const std::string &dir)
{
    netfile::Session session;
    session.network = netfile::NetworkFile::open(dir);
    QMdiArea area;
    area.resize(1600, 1000);
    area.show();
    instrument::InstrumentWindow *window =
        instrument::InstrumentWindow::open(&area, instrument::WindowKind::Cur, session);
    window->setMessagePresenter([](const QString &, const QString &) {});
    QCoreApplication::processEvents();
    int button = 0;
    double rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->showTrustPage(false);
        window->pressButton(button % 6 + 1);
        QCoreApplication::processEvents();
        ++button;
        state.ResumeTiming();
        if (!window->showTrustPage(true)) {
            state.SkipWithError("the trust page did not open");
            break;
        }
        benchmark::DoNotOptimize(window->grab());
        rows += static_cast<double>(window->data1().recordset().recordCount());
    }
    state.counters["rows"] = rows / std::max(1, button);
}

// One instrument with `points` STAT rows and the IDname table. The demo generator spans at most
// 200 years (about 52,000 weekdays), so longer series take the next instruments' rows as instrument
// 1's, each 200 years earlier than the one before.
struct ChartData {
    jet::Database db;
    std::optional<QString> name; // instrument 1's
};

std::unique_ptr<ChartData> chartData(int points)
{
    auto data = std::make_unique<ChartData>();
    const std::vector<jet::TableSchema> schemas = demo::demoSchemas();
    jet::Table stat(schemas[0].name, schemas[0].columns);
    jet::Table idname(schemas[2].name, schemas[2].columns);
    for (const jet::IndexDef &index : schemas[2].indexes)
        idname.addIndex(index);
    demo::DemoOptions options;
    options.end = jet::DateTime::fromCivil(2026, 12, 11);
    options.years = std::min(200, points / 260 + 2);
    const std::int64_t shift = std::int64_t{73050} * jet::DateTime::msecsPerDay; // 200 years
    std::vector<jet::Value> row;
    demo::generateDemoNetwork(options, [&](std::size_t table, std::span<const jet::Value> values) {
        row.assign(values.begin(), values.end());
        if (table == 0 && stat.rowCount() < static_cast<std::size_t>(points)) {
            const std::int64_t id = std::get<std::int64_t>(row[0]);
            row[0] = std::int64_t{1};
            std::get<jet::DateTime>(row[1]).msecs -= (id - 1) * shift;
            stat.appendRow(row);
        } else if (table == 2) {
            idname.appendRow(row);
        }
    });
    data->db.tables.push_back(std::move(stat));
    data->db.tables.push_back(std::move(idname));
    jet::Recordset idnameSet = jet::Recordset::openTable(data->db, "IDname");
    idnameSet.setIndex("IDIDX");
    data->name = instrument::instrumentName(idnameSet, 1);
    return data;
}

constexpr QSize chartSize(900, 560);

instrument::ChartWindowState netProfitColumn(std::int64_t points)
{
    instrument::ChartWindowState state;
    state.statRowCount = points;
    state.chartField = QStringLiteral("NetProfit");
    return state;
}

// DrawColumnChart of NetProfit (the money style, an area around zero): the column's query, the
// chart control filled, the view drawn and painted.
void columnChart(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    const std::unique_ptr<ChartData> data = chartData(points);
    const instrument::ChartWindowState column = netProfitColumn(points);
    instrument::ChartView view;
    view.resize(chartSize);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        view.control().setInt(instrument::ChartControl::DrawingState,
                              instrument::ChartControl::Cleared);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const instrument::ChartResult result =
            instrument::drawColumnChart(view.control(), data->db, column, data->name, 1);
        if (!result.drawn()) {
            state.SkipWithError("the column chart was not drawn");
            break;
        }
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["points"] = static_cast<double>(view.drawing().pointCount());
    state.counters["drawn_points"] = static_cast<double>(view.drawing().drawnPointCount());
}

// The same chart drawn again from the filled control (member 7 set to 2): the view's copy of the
// points, the reduction pass and the paint, without the column's query.
void chartRedraw(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    const std::unique_ptr<ChartData> data = chartData(points);
    instrument::ChartView view;
    view.resize(chartSize);
    view.show();
    QCoreApplication::processEvents();
    instrument::drawColumnChart(view.control(), data->db, netProfitColumn(points), data->name, 1);
    for (auto _ : state) {
        state.PauseTiming();
        view.control().setInt(instrument::ChartControl::DrawingState,
                              instrument::ChartControl::Cleared);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.control().setInt(instrument::ChartControl::DrawingState,
                              instrument::ChartControl::Drawn);
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["points"] = static_cast<double>(view.drawing().pointCount());
}

// One zoom step around the plot's middle (in, then out, so the range stays alike), painted.
void chartZoom(benchmark::State &state)
{
    const int points = static_cast<int>(state.range(0));
    const std::unique_ptr<ChartData> data = chartData(points);
    instrument::ChartView view;
    view.resize(chartSize);
    view.show();
    QCoreApplication::processEvents();
    instrument::drawColumnChart(view.control(), data->db, netProfitColumn(points), data->name, 1);
    benchmark::DoNotOptimize(view.grab());
    const double middle = view.chart()->plotArea().center().x();
    bool in = true;
    for (auto _ : state) {
        view.zoomAround(in ? 0.8 : 1.25, middle);
        benchmark::DoNotOptimize(view.grab());
        in = !in;
    }
    state.counters["points"] = static_cast<double>(view.drawing().pointCount());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns on every maximised window; nothing else is filtered.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    std::vector<bench::NamedFile> folders = bench::takeFiles(argc, argv);
    for (bench::NamedFile &f : folders)
        if (!f.path.empty() && f.path.back() != '/')
            f.path += '/'; // a program folder, as start-up passes it on
    QApplication application(argc, argv);
    for (const bench::NamedFile &f : folders) {
        const std::string dir = f.path;
        bench::registerMs("StartUp/" + f.label, [dir](benchmark::State &s) { startUp(s, dir); });
        bench::registerMs("SignalBoard/" + f.label,
                          [dir](benchmark::State &s) { signalBoard(s, dir); });
        bench::registerMs("Selection/" + f.label,
                          [dir](benchmark::State &s) { selection(s, dir); });
        bench::registerMs("TrustPage/" + f.label,
                          [dir](benchmark::State &s) { trustPage(s, dir); });
    }
    bench::registerMs("ColumnChartDraw", columnChart)->Arg(10000)->Arg(40000)->Arg(160000);
    bench::registerMs("ChartRedraw", chartRedraw)->Arg(10000)->Arg(40000)->Arg(160000);
    bench::registerMs("ChartZoomStep", chartZoom)->Arg(10000)->Arg(40000)->Arg(160000);
    return bench::runBenchmarks(argc, argv);
}
