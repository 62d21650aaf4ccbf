#include "instrument/trustview/trustview.h"

#include "instrument/logic/instrumenttable.h"
#include "instrument/trustview/stoplevelmodel.h"
#include "instrument/trustview/trustplot.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace korvane::instrument {

namespace {

const QColor profitBlue(0, 0, 255);
const QColor lossRed(255, 0, 0);

QString firstDate(const trust::TrustSheet &s)
{
    return s.rows.empty() ? QString() : trust::dateText(s, 0);
}

QString lastDate(const trust::TrustSheet &s)
{
    return s.rows.empty() ? QString() : trust::dateText(s, s.rows.size() - 1);
}

// Paragraphs of rich text, which a tool tip wraps to a readable width.
QString paragraphsTip(const QStringList &paragraphs)
{
    QString html;
    for (const QString &p : paragraphs)
        html += QStringLiteral("<p>") + p.toHtmlEscaped() + QStringLiteral("</p>");
    return html;
}

} // namespace

TrustView::TrustView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrustView"));
    setAutoFillBackground(true);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("TrustTitle"));
    QFont big = m_title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    m_title->setFont(big);
    m_back = new QPushButton(tr("Back to the Statistics"), this);
    m_back->setObjectName(QStringLiteral("TrustBack"));
    connect(m_back, &QPushButton::clicked, this, &TrustView::backRequested);

    m_equity = new TrustPlot(this);
    m_equity->setObjectName(QStringLiteral("EquityPlot"));
    m_drawdown = new TrustPlot(this);
    m_drawdown->setObjectName(QStringLiteral("DrawdownPlot"));
    m_rolling = new TrustPlot(this);
    m_rolling->setObjectName(QStringLiteral("RollingPlot"));
    m_close = new TrustPlot(this);
    m_close->setObjectName(QStringLiteral("ClosePlot"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("TrustSummary"));
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_months = new QTableWidget(this);
    m_months->setObjectName(QStringLiteral("MonthTable"));
    m_months->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_months->verticalHeader()->setDefaultSectionSize(m_months->fontMetrics().height() + 4);
    m_months->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    m_stopModel = new StopLevelModel(this);
    m_stopTable = new QTableView(this);
    m_stopTable->setObjectName(QStringLiteral("StopLevelTable"));
    m_stopTable->setModel(m_stopModel);
    m_stopTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_stopTable->verticalHeader()->hide();
    m_stopTable->verticalHeader()->setDefaultSectionSize(m_stopTable->fontMetrics().height() + 4);
    m_stopTable->horizontalHeader()->setStretchLastSection(true);
    connect(m_stopTable->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TrustView::updateCloseChart);
    connect(m_stopTable->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &TrustView::updateCloseChart);

    m_equity->setToolTip(paragraphsTip({trust::drawdownDefinition()}));
    m_drawdown->setToolTip(paragraphsTip({trust::drawdownDefinition()}));
    m_rolling->setToolTip(paragraphsTip({trust::winRateDefinition()}));
    m_months->setToolTip(paragraphsTip({trust::monthDefinition()}));
    m_stopTable->setToolTip(paragraphsTip({trust::stopShareDefinition()}));
    m_summary->setToolTip(paragraphsTip({trust::drawdownDefinition(), trust::monthDefinition(),
                                         trust::winRateDefinition(), trust::signalDefinition(),
                                         trust::stopShareDefinition()}));

    auto *head = new QHBoxLayout;
    head->addWidget(m_title, 1);
    head->addWidget(m_back);

    auto *grid = new QGridLayout;
    grid->addWidget(m_equity, 0, 0);
    grid->addWidget(m_drawdown, 1, 0);
    grid->addWidget(m_rolling, 2, 0);
    grid->addWidget(m_summary, 0, 1);
    grid->addWidget(m_months, 1, 1, 2, 1);
    grid->addWidget(m_stopTable, 3, 0);
    grid->addWidget(m_close, 3, 1);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 2);
    grid->setRowStretch(2, 2);
    grid->setRowStretch(3, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(grid, 1);
}

TrustView::~TrustView() = default;

QColor TrustView::monthColour(double value, double largest)
{
    const Rgb shade = trust::monthShade(value, largest);
    return QColor(shade.red, shade.green, shade.blue);
}

void TrustView::clear()
{
    m_sheet = trust::TrustSheet{};
    m_title->clear();
    m_summary->clear();
    m_months->clear();
    m_months->setRowCount(0);
    m_months->setColumnCount(0);
    m_stopModel->setSheet(nullptr, m_locale);
    for (TrustPlot *plot : {m_equity, m_drawdown, m_rolling, m_close})
        plot->clear();
}

void TrustView::showSelection(const InstrumentSelection &selection, const QLocale &locale)
{
    m_locale = locale;
    m_stopModel->setSheet(nullptr, locale);
    m_sheet = trust::trustSheet(selection);
    const Instrument *in = instrumentById(selection.id);
    const QString name = selection.name ? *selection.name : (in ? in->menuCaption : QString());
    m_title->setText(tr("Can %1 still be trusted? %2 days, %3 to %4")
                         .arg(name)
                         .arg(m_sheet.rows.size())
                         .arg(firstDate(m_sheet), lastDate(m_sheet)));

    QStringList lines;
    for (const QString &line : trust::trustSummaryLines(m_sheet, locale))
        if (!line.startsWith(QLatin1String("No stop levels on ")))
            lines << line.toHtmlEscaped();
    if (!m_sheet.stops.without.empty())
        lines << tr("The days without levels are named in the table below.");
    m_summary->setText(lines.join(QStringLiteral("<br>")));

    fillMonths();
    fillPlots();
    m_stopModel->setSheet(&m_sheet, locale);
    m_stopTable->resizeColumnsToContents();
    m_stopTable->scrollToBottom();
    updateCloseChart();
}

void TrustView::fillMonths()
{
    const trust::MonthTable &t = m_sheet.months;
    m_months->clear();
    m_months->setColumnCount(13);
    m_months->setRowCount(static_cast<int>(t.years.size()));
    QStringList heads;
    for (int m = 1; m <= 12; ++m)
        heads << trust::monthName(m);
    heads << tr("Total");
    m_months->setHorizontalHeaderLabels(heads);
    double largestMonth = 0;
    double largestYear = 0;
    for (const auto &year : t.years) {
        for (const auto &m : year.months)
            if (m)
                largestMonth = std::max(largestMonth, std::fabs(m->toDouble()));
        largestYear = std::max(largestYear, std::fabs(year.total.toDouble()));
    }
    QFont bold = m_months->font();
    bold.setBold(true);
    for (int r = 0; r < static_cast<int>(t.years.size()); ++r) {
        const auto &year = t.years[static_cast<std::size_t>(r)];
        m_months->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(year.year)));
        for (int c = 0; c < 13; ++c) {
            const std::optional<core::Currency> value =
                c < 12 ? year.months[static_cast<std::size_t>(c)]
                       : std::optional<core::Currency>(year.total);
            auto *item = new QTableWidgetItem(trust::monthCellText(m_sheet, value, m_locale));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (value) {
                item->setBackground(
                    monthColour(value->toDouble(), c < 12 ? largestMonth : largestYear));
                item->setForeground(Qt::black);
            }
            if (c == 12)
                item->setFont(bold);
            m_months->setItem(r, c, item);
        }
    }
    m_months->resizeColumnsToContents();
    m_months->scrollToBottom();
}

void TrustView::fillPlots()
{
    const std::size_t n = m_sheet.rows.size();
    const QString first = firstDate(m_sheet);
    const QString last = lastDate(m_sheet);

    TrustPlot::Series equity{{}, QColor(0, 0, 160), false, false, tr("NetProfit")};
    TrustPlot::Series drawdown{{}, lossRed, true, false, tr("Drawdown")};
    equity.values.resize(n);
    drawdown.values.resize(n);
    for (std::size_t i = 0; i < m_sheet.equity.points.size(); ++i) {
        const std::size_t row = m_sheet.equity.points[i];
        equity.values[row] = m_sheet.rows[row].netProfit;
        drawdown.values[row] = m_sheet.equity.drawdown[i];
    }
    m_equity->setTitle(tr("Equity (NetProfit)"));
    m_equity->setSeries({std::move(equity)}, first, last);
    QString ddTitle = tr("Drawdown");
    if (m_sheet.equity.worst)
        ddTitle += QStringLiteral(" (worst ") +
                   trust::amountText(m_sheet, m_sheet.equity.drawdowns[*m_sheet.equity.worst].depth,
                                     m_locale) +
                   QLatin1Char(')');
    m_drawdown->setTitle(ddTitle);
    m_drawdown->setSeries({std::move(drawdown)}, first, last);

    TrustPlot::Series rolling{m_sheet.rolling.winRateSeries, QColor(0, 128, 0), false, false,
                              tr("Win rate")};
    for (auto &v : rolling.values)
        if (v)
            *v *= 100;
    TrustPlot::Series allTime{{}, Qt::gray, false, false, tr("All-time win rate")};
    if (m_sheet.rolling.allTimeWinRate)
        allTime.values.assign(n, *m_sheet.rolling.allTimeWinRate * 100);
    m_rolling->setTitle(tr("Win rate over the last %1 days, %, against all-time (grey)")
                            .arg(m_sheet.rolling.seriesWindow));
    m_rolling->setSeries({std::move(allTime), std::move(rolling)}, first, last);
}

void TrustView::updateCloseChart()
{
    const int rows = m_stopModel->rowCount();
    if (rows == 0) {
        m_closeRows = {0, -1};
        m_close->clear();
        return;
    }
    int top = m_stopTable->rowAt(0);
    int bottom = m_stopTable->rowAt(m_stopTable->viewport()->height() - 1);
    if (top < 0)
        top = 0;
    if (bottom < 0)
        bottom = rows - 1;
    // The days after the last one shown are the ones its levels are tested against.
    const int end = std::min(rows - 1, bottom + static_cast<int>(m_sheet.stops.horizon));
    m_closeRows = {top, end};
    const auto count = static_cast<std::size_t>(end - top + 1);
    TrustPlot::Series close{{}, Qt::black, false, false, tr("Close")};
    TrustPlot::Series profit{{}, profitBlue, false, true, tr("Stop profit")};
    TrustPlot::Series loss{{}, lossRed, false, true, tr("Stop loss")};
    close.values.resize(count);
    profit.values.resize(count);
    loss.values.resize(count);
    for (int r = top; r <= end; ++r) {
        const auto i = static_cast<std::size_t>(r - top);
        close.values[i] = m_sheet.rows[static_cast<std::size_t>(r)].advisor.close;
        if (r > bottom)
            continue;
        if (const trust::StopOutcome *o = m_stopModel->outcome(r)) {
            profit.values[i] = o->stopProfit.toDouble();
            loss.values[i] = o->stopLoss.toDouble();
        }
    }
    m_close->setTitle(
        tr("Close with the stop profit (blue) and stop loss (red) of the days shown"));
    m_close->setSeries({std::move(profit), std::move(loss), std::move(close)},
                       trust::dateText(m_sheet, static_cast<std::size_t>(top)),
                       trust::dateText(m_sheet, static_cast<std::size_t>(end)));
}

void TrustView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The table's visible rows are known once it is laid out.
    QTimer::singleShot(0, this, &TrustView::updateCloseChart);
}

} // namespace korvane::instrument
