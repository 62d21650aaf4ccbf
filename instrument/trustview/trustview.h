#pragma once

#ifndef Q_MOC_RUN
#include "instrument/selection/instrumentselection.h"
#include "instrument/trust/trustsheet.h"
#endif

#include <QLocale>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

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

    // Works out and shows the sheet of the selection's STAT rows.
    void showSelection(const InstrumentSelection &selection, const QLocale &locale = QLocale());
    void clear();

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
    void fillMonths();
    void fitMonthTable();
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
    ChartView *m_equity = nullptr;
    ChartView *m_drawdown = nullptr;
    ChartView *m_rolling = nullptr;
    ChartView *m_close = nullptr;
    QTableWidget *m_months = nullptr;
    QTableView *m_stopTable = nullptr;
    StopLevelModel *m_stopModel = nullptr;
};

} // namespace korvane::instrument
