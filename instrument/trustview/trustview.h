#pragma once

#ifndef Q_MOC_RUN
#include "instrument/live/livefigures.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trust/trustsheet.h"
#endif

#include <QLocale>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QTableView;
class QTableWidget;
class QVBoxLayout;

namespace korvane::instrument {

class ChartView;
class StopLevelModel;

// The trust page of an instrument window: equity with its drawdown below, recent hit ratio
// against the all-time one, the profit per month coloured by size, the figures in words, every
// day's stop levels with what the closes after it did, and the Close chart with the levels of
// the days the table shows. The charts are the instrument window's chart view; every amount on
// the page is written by core::formatAmount at the precision of the instrument's prices.
class TrustView : public QWidget {
    Q_OBJECT
public:
    explicit TrustView(QWidget *parent = nullptr);
    ~TrustView() override;

    // Works out and shows the sheet of the selection's STAT rows, and its live record when a
    // source of recorded days is set.
    void showSelection(const InstrumentSelection &selection, const QLocale &locale = QLocale());
    void clear();

    // What the ledger recorded for an instrument id, oldest first (the live section's days).
    // Without a source the live section is hidden.
    using LiveSource = std::function<std::vector<live::PublishedDay>(int id)>;
    void setLiveSource(LiveSource source) { m_liveSource = std::move(source); }
    const live::LiveFigures &liveFigures() const { return m_live; }
    QGroupBox *liveSection() const { return m_liveBox; }
    QLabel *liveVerdictLabel() const { return m_liveVerdict; }
    QTableWidget *liveTable() const { return m_liveTable; }
    QListWidget *rewriteList() const { return m_rewrites; }

    const trust::TrustSheet &sheet() const { return m_sheet; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *summaryLabel() const { return m_summary; }
    QTableWidget *monthTable() const { return m_months; }
    QTableView *stopTable() const { return m_stopTable; }
    StopLevelModel *stopModel() const { return m_stopModel; }
    ChartView *equityPlot() const { return m_equity; }
    ChartView *drawdownPlot() const { return m_drawdown; }
    ChartView *rollingPlot() const { return m_rolling; }
    ChartView *closePlot() const { return m_close; }
    QPushButton *backButton() const { return m_back; }

    // The rows the Close chart shows: those visible in the stop table and the days after them
    // that the levels are tested against.
    std::pair<int, int> closeChartRows() const { return m_closeRows; }

    // The background of a month cell: green for a profit, red for a loss, deeper the nearer the
    // value is to the largest magnitude of its kind (`largest`, > 0).
    static QColor monthColour(double value, double largest);

signals:
    void backRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillLive(const InstrumentSelection &selection);
    void fillMonths();
    void placeMonthTable();
    void fitStopTable();
    void fillPlots();
    void updateCloseChart();
    ChartView *newChart(const char *name);

    trust::TrustSheet m_sheet;
    QLocale m_locale;
    WindowKind m_window = WindowKind::Cur;
    std::pair<int, int> m_closeRows{0, -1};

    QLabel *m_title = nullptr;
    QPushButton *m_back = nullptr;
    QLabel *m_summary = nullptr;
    QScrollArea *m_summaryArea = nullptr;
    QHBoxLayout *m_top = nullptr;  // the charts and the right column
    QVBoxLayout *m_side = nullptr; // the summary, and the month table where it fits beside
    QVBoxLayout *m_pageLayout = nullptr;
    bool m_monthsBeside = false;
    ChartView *m_equity = nullptr;
    ChartView *m_drawdown = nullptr;
    ChartView *m_rolling = nullptr;
    ChartView *m_close = nullptr;
    QTableWidget *m_months = nullptr;
    QTableView *m_stopTable = nullptr;
    StopLevelModel *m_stopModel = nullptr;

    LiveSource m_liveSource;
    live::LiveFigures m_live;
    QGroupBox *m_liveBox = nullptr;
    QLabel *m_liveVerdict = nullptr;
    QTableWidget *m_liveTable = nullptr;
    QListWidget *m_rewrites = nullptr;
};

} // namespace korvane::instrument
