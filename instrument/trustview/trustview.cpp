/*
 * Builds and fills the page that shows how far one instrument's signals have held up.
 * showSelection works out a TrustSheet, keeps it in m_sheet and fills the summary, month table,
 * charts, stop table and live record from it. The stop table's model points into m_sheet, so it is
 * detached before the sheet is replaced and attached again afterwards. Two parts react later on
 * their own: the Close chart follows the rows in view in the stop table, and the month table moves
 * beside or below the charts as the page's width changes.
 */
#include "instrument/trustview/trustview.h"

#include "instrument/chartview/chartview.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/trustview/stoplevelmodel.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korvane::instrument {

namespace {

// The same blue and red the stop table starts from for its level texts, so a level has one colour
// in the table and in the Close chart.
const QColor profitBlue(0, 0, 255);
const QColor lossRed(255, 0, 0);
const QColor equityBlue(0, 0, 160);
const QColor hitGreen(0, 128, 0);
constexpr int chartTitlePoints = 9;
// What the charts keep of a page wide enough to show the whole month table beside them; a
// narrower page shows the table below the charts, across the page.
constexpr int leftColumn = 600;
// Rows the month table shows before it scrolls, beside the charts and below them.
constexpr int monthRowsBeside = 12;
constexpr int monthRowsBelow = 3;
// The charts' least height: a 1024x768 screen shows the whole page.
constexpr int chartLeastHeight = 112;
// Stands for "no value" in the series handed to the charts, which hold plain doubles with one
// entry per row.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Folds a missing and an infinite value into the one marker for no value.
double valueOr(const std::optional<double> &v)
{
    return v && std::isfinite(*v) ? *v : nan;
}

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

// The width the widest text of a column takes in its font (a cell's own font where the model
// gives one). Texts of one shape ("5,534.10", "5,626.21") take one measurement: every digit
// is measured as the font's widest, so that no text of the shape is wider than its measure.
int widestText(const QAbstractItemModel &model, int column, const QFont &font)
{
    // The measuring state of one font. widths remembers each shape already measured, so thousands
    // of similar amounts cost a few text measurements and otherwise only hash lookups.
    struct Measure {
        QFontMetricsF metrics;
        QChar widestDigit;
        QHash<QString, int> widths;
    };
    const auto measureOf = [](const QFont &f) {
        Measure m{QFontMetricsF(f), QLatin1Char('0'), {}};
        // Starts from 0 and moves on only to a strictly wider digit; in a font with equal digits 0
        // stays.
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (m.metrics.horizontalAdvance(QChar(d)) > m.metrics.horizontalAdvance(m.widestDigit))
                m.widestDigit = QChar(d);
        return m;
    };
    Measure plain = measureOf(font);
    std::optional<Measure> own; // the cells with a font of their own (few, and all alike)
    int widest = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex cell = model.index(row, column);
        QString shape = cell.data(Qt::DisplayRole).toString();
        const QVariant fontRole = cell.data(Qt::FontRole);
        // Measured once, from the first cell that brings a font, and used for later cells with
        // one.
        if (fontRole.isValid() && !own)
            own = measureOf(fontRole.value<QFont>());
        Measure &m = fontRole.isValid() ? *own : plain;
        // If 8 is the widest digit, "5,534.10" and "5,626.21" both become "8,888.88" and share one
        // measurement. Other characters stay, so a minus sign or a further digit makes a new
        // shape.
        for (QChar &c : shape)
            if (c.isDigit())
                c = m.widestDigit;
        auto found = m.widths.constFind(shape);
        // Rounded up, since a width cut to whole pixels could be a fraction too narrow for the
        // text.
        if (found == m.widths.constEnd())
            found = m.widths.insert(
                shape, static_cast<int>(std::ceil(m.metrics.horizontalAdvance(shape))));
        widest = std::max(widest, *found);
    }
    return widest;
}

} // namespace

// Creates the widgets once, empty, and arranges them; showSelection only changes their contents.
// The order within the layouts matters, because placeMonthTable addresses the month table's place
// and the right column by index.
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

    m_equity = newChart("EquityPlot");
    m_drawdown = newChart("DrawdownPlot");
    m_rolling = newChart("RollingPlot");
    m_close = newChart("ClosePlot");

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("TrustSummary"));
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_months = new QTableWidget(this);
    m_months->setObjectName(QStringLiteral("MonthTable"));
    m_months->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_months->verticalHeader()->setDefaultSectionSize(m_months->fontMetrics().height() + 4);
    m_months->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every column as wide as its widest number (fillMonths sizes them once the cells are in): a
    // year's total is never cut. The table is as wide and as high as its cells (placeMonthTable).
    m_months->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    m_stopModel = new StopLevelModel(this);
    m_stopTable = new QTableView(this);
    m_stopTable->setObjectName(QStringLiteral("StopLevelTable"));
    m_stopTable->setModel(m_stopModel);
    m_stopTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_stopTable->verticalHeader()->hide();
    m_stopTable->verticalHeader()->setDefaultSectionSize(m_stopTable->fontMetrics().height() + 4);
    // Columns as wide as their widest text over every row, not only those near the view.
    m_stopTable->horizontalHeader()->setResizeContentsPrecision(-1);
    m_stopTable->horizontalHeader()->setStretchLastSection(true);
    // Scrolling changes which rows are in view, and so does a new height of the table, which
    // alters the scroll range even where the position stays. Both signals are needed to keep the
    // Close chart on the days shown.
    connect(m_stopTable->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TrustView::updateCloseChart);
    connect(m_stopTable->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &TrustView::updateCloseChart);

    m_equity->setToolTip(paragraphsTip({trust::drawdownDefinition()}));
    m_drawdown->setToolTip(paragraphsTip({trust::drawdownDefinition()}));
    m_rolling->setToolTip(paragraphsTip({trust::winRateDefinition()}));
    m_months->setToolTip(paragraphsTip({trust::monthDefinition()}));
    m_stopTable->setToolTip(paragraphsTip({trust::stopShareDefinition()}));
    m_close->setToolTip(paragraphsTip({tr("The closes of the days the stop table shows and of the "
                                          "days after them that their levels are tested against, "
                                          "with each day's stop profit and stop loss.")}));
    m_summary->setToolTip(paragraphsTip({trust::drawdownDefinition(), trust::monthDefinition(),
                                         trust::winRateDefinition(), trust::signalDefinition(),
                                         trust::stopShareDefinition()}));

    // The live record: the signals as each recorded file published them, beside the file now.
    m_liveBox = new QGroupBox(tr("Live record: as published, against the file now"), this);
    m_liveBox->setObjectName(QStringLiteral("LiveSection"));
    m_liveVerdict = new QLabel(m_liveBox);
    m_liveVerdict->setObjectName(QStringLiteral("LiveVerdict"));
    m_liveVerdict->setWordWrap(true);
    m_liveVerdict->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_liveVerdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_liveTable = new QTableWidget(m_liveBox);
    m_liveTable->setObjectName(QStringLiteral("LiveTable"));
    m_liveTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_liveTable->verticalHeader()->hide();
    m_liveTable->verticalHeader()->setDefaultSectionSize(m_liveTable->fontMetrics().height() + 4);
    // The column count follows the shared list of headings, but fillLive writes exactly four cells
    // a row, so a new heading needs a new cell there too.
    m_liveTable->setColumnCount(static_cast<int>(live::liveTableHeadings.size()));
    QStringList liveHeads;
    for (const char *heading : live::liveTableHeadings)
        liveHeads << tr(heading);
    m_liveTable->setHorizontalHeaderLabels(liveHeads);
    m_rewrites = new QListWidget(m_liveBox);
    m_rewrites->setObjectName(QStringLiteral("RewriteList"));
    m_liveBox->setToolTip(paragraphsTip({live::liveDefinition(), live::rewriteDefinition()}));
    m_rewrites->setToolTip(paragraphsTip({live::rewriteDefinition()}));
    auto *liveLeft = new QVBoxLayout;
    liveLeft->addWidget(m_liveVerdict);
    liveLeft->addWidget(m_liveTable);
    auto *liveLayout = new QHBoxLayout(m_liveBox);
    liveLayout->addLayout(liveLeft, 3);
    liveLayout->addWidget(m_rewrites, 1, Qt::AlignBottom);
    m_liveBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Stays hidden until fillLive finds a source for the record.
    m_liveBox->hide();

    auto *head = new QHBoxLayout;
    head->addWidget(m_title, 1);
    head->addWidget(m_back);

    // Where the page is short (a 1024x768 screen) the summary scrolls rather than cut its lines.
    m_summaryArea = new QScrollArea(this);
    m_summaryArea->setObjectName(QStringLiteral("TrustSummaryArea"));
    m_summaryArea->setFrameShape(QFrame::NoFrame);
    // The label takes the width of the area and wraps its lines, which is why no horizontal scroll
    // bar is wanted; its height may exceed the area and scroll.
    m_summaryArea->setWidgetResizable(true);
    m_summaryArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summaryArea->setWidget(m_summary);
    // Must come after setWidget, which turns on the background fill of the widget it is given.
    m_summaryArea->viewport()->setAutoFillBackground(false);
    m_summary->setAutoFillBackground(false); // the page's own background, as beside it

    // The charts on the left; the summary and, where the page is wide enough, the month table on
    // the right; the stop table as wide as its columns beside the Close chart of its days; the
    // live record as high as its lines.
    auto *charts = new QVBoxLayout;
    for (ChartView *chart : {m_equity, m_drawdown, m_rolling})
        charts->addWidget(chart);
    // The right column is item 1 of m_top, after the charts; placeMonthTable sets its stretch by
    // that index.
    m_side = new QVBoxLayout;
    m_side->addWidget(m_summaryArea, 1);
    m_top = new QHBoxLayout;
    m_top->addLayout(charts, 1);
    m_top->addLayout(m_side, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_stopTable);
    bottom->addWidget(m_close, 1);

    m_pageLayout = new QVBoxLayout;
    m_pageLayout->addLayout(m_top, 3);
    // Item 1 of the page layout, between the top part and the stop table. placeMonthTable inserts
    // the table at this index again when it returns from the right column.
    m_pageLayout->addWidget(m_months, 0, Qt::AlignLeft);
    m_pageLayout->addLayout(bottom, 2);
    m_pageLayout->addWidget(m_liveBox);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(m_pageLayout, 1);
}

TrustView::~TrustView() = default;

ChartView *TrustView::newChart(const char *name)
{
    auto *chart = new ChartView(this);
    chart->setObjectName(QLatin1String(name));
    chart->setMinimumSize(200, chartLeastHeight);
    return chart;
}

// largest must be the greatest magnitude among the cells the value is compared with, months with
// months and totals with totals.
QColor TrustView::monthColour(double value, double largest)
{
    const Rgb shade = trust::monthShade(value, largest);
    return QColor(shade.red, shade.green, shade.blue);
}

// Leaves the page without an instrument. The order of the parts does not follow showSelection,
// since each is emptied on its own.
void TrustView::clear()
{
    m_sheet = trust::TrustSheet{};
    m_title->clear();
    m_summary->clear();
    m_months->clear();
    // clear() on a table widget empties the cells and headings but keeps the row and column
    // counts, so these are set to zero as well.
    m_months->setRowCount(0);
    m_months->setColumnCount(0);
    m_stopModel->setSheet(nullptr, m_locale);
    for (ChartView *chart : {m_equity, m_drawdown, m_rolling, m_close})
        chart->clearData();
    m_live = live::LiveFigures{};
    m_liveVerdict->clear();
    m_liveTable->setRowCount(0);
    m_rewrites->clear();
}

// Compares the recorded signals with m_sheet, so it runs after showSelection has filled the sheet.
// Without a source the whole section is hidden; with a source but no recorded file, only the
// verdict shows.
void TrustView::fillLive(const InstrumentSelection &selection)
{
    m_live = live::LiveFigures{};
    m_liveTable->setRowCount(0);
    m_rewrites->clear();
    if (!m_liveSource) {
        m_liveBox->hide();
        return;
    }
    m_live = live::liveFigures(m_liveSource(selection.id), m_sheet);
    m_liveVerdict->setText(live::verdictText(m_live, selection.pricePlaces, m_locale));
    // Without a recorded file there is nothing to compare, so the table gets no rows.
    const std::vector<live::LiveTableRow> table =
        m_live.recorded > 0 ? live::liveTable(m_live, selection.pricePlaces, m_locale)
                            : std::vector<live::LiveTableRow>{};
    m_liveTable->setRowCount(static_cast<int>(table.size()));
    for (int r = 0; r < static_cast<int>(table.size()); ++r) {
        const live::LiveTableRow &row = table[static_cast<std::size_t>(r)];
        const QString cells[] = {row.figure, row.published, row.file, row.difference};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The first column names the figure and reads from the left; the other three hold
            // values, lined up on the right. setItem hands the item to the table, which deletes
            // it.
            item->setTextAlignment(Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight));
            m_liveTable->setItem(r, c, item);
        }
    }
    m_liveTable->resizeColumnsToContents();
    const QStringList rewrites = live::rewriteLines(m_live, m_locale);
    // An empty list could be taken for one not filled, so a record without changes says so in
    // words.
    if (rewrites.isEmpty() && m_live.recorded > 0)
        m_rewrites->addItem(tr("No published signal was later changed."));
    else
        m_rewrites->addItems(rewrites);
    // Before the first recorded file the verdict alone says so; after it the table is as high as
    // its rows, the list of changed signals beside it as high and scrolling.
    const bool recorded = m_live.recorded > 0;
    m_liveTable->setVisible(recorded);
    m_rewrites->setVisible(recorded);
    // Header, rows and frame: five rows of 20 pixels under a header of 24, with a frame of 1, give
    // 24 + 100 + 2 = 126.
    const int height =
        m_liveTable->horizontalHeader()->sizeHint().height() +
        m_liveTable->rowCount() * m_liveTable->verticalHeader()->defaultSectionSize() +
        2 * m_liveTable->frameWidth();
    m_liveTable->setFixedHeight(height);
    m_rewrites->setFixedHeight(height);
    m_liveBox->show();
}

// The single entry point for new data. The steps depend on each other: the sheet comes before
// whatever reads it, the model before its columns are measured, and the scroll to the last row
// before the Close chart looks up the rows in view.
void TrustView::showSelection(const InstrumentSelection &selection, const QLocale &locale)
{
    m_locale = locale;
    m_window = selection.window;
    // The model holds a pointer to m_sheet and indices into its lists. Left attached, it could
    // answer a repaint with old indices into the new sheet.
    m_stopModel->setSheet(nullptr, locale);
    m_sheet = trust::trustSheet(selection);
    for (ChartView *chart : {m_equity, m_drawdown, m_rolling, m_close})
        chart->setLocale(locale);
    const Instrument *in = instrumentById(selection.id);
    // The selection's own name wins, then the caption from the instrument table; an unknown id
    // without a name leaves the name empty.
    const QString name = selection.name ? *selection.name : (in ? in->menuCaption : QString());
    m_title->setText(tr("Can %1 still be trusted? %2 days, %3 to %4")
                         .arg(name)
                         .arg(m_sheet.rows.size())
                         .arg(firstDate(m_sheet), lastDate(m_sheet)));

    QStringList lines;
    // The lines for single days without levels are recognised by their opening words. If that
    // wording changes in the summary, they appear here again, so both must change together. The
    // rest is escaped because the <br> joins make the label read rich text.
    for (const QString &line : trust::trustSummaryLines(m_sheet, locale))
        if (!line.startsWith(QLatin1String("No stop levels on ")))
            lines << line.toHtmlEscaped();
    // One sentence stands in for the lines dropped above; the table's last column gives each
    // reason.
    if (!m_sheet.stops.without.empty())
        lines << tr("The days without levels are named in the table below.");
    m_summary->setText(lines.join(QStringLiteral("<br>")));

    fillMonths();
    fillPlots();
    m_stopModel->setSheet(&m_sheet, locale);
    fitStopTable();
    m_stopTable->scrollToBottom();
    m_closeRows = {0, -1}; // the rows in view belong to another sheet now
    updateCloseChart();
    fillLive(selection);
}

// Fills one row per year with twelve months and a total. Colours need the largest values first, so
// the years are gone through twice: once for the maxima, once for the cells.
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
    // Kept apart because a year's total can dwarf its months. With months up to 300 and a total of
    // 1200, a shared maximum would leave even the best month pale.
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
            // Columns 0 to 11 are the months, which may be empty; column 12 is the total, which
            // has a value for each year.
            const std::optional<core::Currency> value =
                c < 12 ? year.months[static_cast<std::size_t>(c)]
                       : std::optional<core::Currency>(year.total);
            auto *item = new QTableWidgetItem(trust::monthCellText(m_sheet, value, m_locale));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // An empty month keeps the table's own background. A shaded one gets black text, since
            // the desktop's text colour may be a light one that is lost on the shade.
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
    // The column widths must be final here, because placeMonthTable reads their sum.
    m_months->resizeColumnsToContents();
    placeMonthTable();
    m_months->scrollToBottom();
}

// Decides from the page's width where the month table goes and fixes its size. It runs after each
// fill, when the columns may have new widths, and after each resize.
void TrustView::placeMonthTable()
{
    QHeaderView *across = m_months->horizontalHeader();
    QHeaderView *down = m_months->verticalHeader();
    const int frame = 2 * m_months->frameWidth();
    const int columns = down->sizeHint().width() + across->length() + frame;
    const int scrollBar = m_months->verticalScrollBar()->sizeHint().width();
    // With columns of 700 and a scroll bar of 17 pixels, a page 1400 wide leaves 683 and the table
    // goes beside; at 1200 it leaves 483 and the table goes below. The scroll bar is counted even
    // if not needed, because the row limit that decides this depends on the place chosen here.
    const bool beside = contentsRect().width() - columns - scrollBar >= leftColumn;
    const int most = beside ? monthRowsBeside : monthRowsBelow;
    // Twenty years show 12 rows beside the charts or 3 below them and scroll; two years show 2
    // rows in either place.
    const int rows = std::min(m_months->rowCount(), most);
    // A longer table scrolls: room for its scroll bar, which then hides no column.
    const int width = columns + (m_months->rowCount() > most ? scrollBar : 0);
    m_months->setFixedSize(width,
                           across->sizeHint().height() + rows * down->defaultSectionSize() + frame);
    // The table is moved between layouts only when the decision changes, so an ordinary resize
    // leaves the layouts' items alone.
    if (beside != m_monthsBeside) {
        m_monthsBeside = beside;
        if (beside) {
            m_pageLayout->removeWidget(m_months);
            m_side->addWidget(m_months, 0, Qt::AlignLeft);
        } else {
            m_side->removeWidget(m_months);
            m_pageLayout->insertWidget(1, m_months, 0, Qt::AlignLeft);
        }
        // Beside the charts, the right column stops competing for spare width; below them, both
        // columns share it equally.
        m_top->setStretch(1, beside ? 0 : 1);
    }
    // Beside the charts the right column is the table's width, the charts take the rest.
    m_summaryArea->setMinimumWidth(beside ? width : 0);
    // Lifts the limit again when the table goes below; otherwise the summary would stay at the
    // width of a table no longer above or under it.
    m_summaryArea->setMaximumWidth(beside ? width : QWIDGETSIZE_MAX);
}

// Reads its texts from the model, so the sheet must be attached first.
void TrustView::fitStopTable()
{
    // Every column as wide as its widest text, the table as wide as its columns: the Close chart
    // beside it takes the rest of the page.
    QHeaderView *across = m_stopTable->horizontalHeader();
    // Starts with the frame and the scroll bar, so that the bar takes no room from the columns
    // when it appears.
    int width =
        2 * m_stopTable->frameWidth() + m_stopTable->verticalScrollBar()->sizeHint().width();
    // A cell's text between the style's margins, and the grid's line.
    const int margins =
        2 * (m_stopTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_stopTable) +
             1) +
        (m_stopTable->showGrid() ? 1 : 0);
    // With a style margin of 2 and a visible grid, 2 * (2 + 1) + 1 = 7 pixels are added to the
    // widest text. The heading's own size hint is the least width, so a column of short texts
    // still shows its title.
    for (int c = 0; c < StopLevelModel::columnCountValue; ++c) {
        const int column = std::max(widestText(*m_stopModel, c, m_stopTable->font()) + margins,
                                    across->sectionSizeHint(c));
        m_stopTable->setColumnWidth(c, column);
        width += column;
    }
    m_stopTable->setFixedWidth(width);
}

// The base class goes first; the page already has its new width when the month table is placed.
void TrustView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMonthTable();
}

// Fills the three charts that cover the whole sheet. They share one list of dates, so each series
// must hold one entry per row, in row order, with nan where a row has no value.
void TrustView::fillPlots()
{
    const std::size_t n = m_sheet.rows.size();
    // The common part, copied for each chart and changed only in the copies until the last chart
    // takes it over.
    ChartData base;
    base.titlePointSize = chartTitlePoints;
    base.format = ValueFormat::amount(m_sheet.decimals);
    base.dates.reserve(n);
    for (const trust::TrustRow &row : m_sheet.rows)
        base.dates.push_back(row.date);

    ChartSeries equity{ChartSeries::Kind::Line, std::vector<double>(n, nan), equityBlue, 1.5,
                       tr("NetProfit")};
    ChartSeries drawdown{ChartSeries::Kind::Area, std::vector<double>(n, nan), lossRed, 1.0,
                         tr("Drawdown")};
    // points lists the rows that count for the equity, and drawdown runs parallel to points, not
    // to the rows. If points is 0, 2, 3, then drawdown[1] belongs to row 2, and row 1 keeps nan in
    // both series.
    for (std::size_t i = 0; i < m_sheet.equity.points.size(); ++i) {
        const std::size_t row = m_sheet.equity.points[i];
        equity.values[row] = valueOr(m_sheet.rows[row].netProfit);
        drawdown.values[row] = m_sheet.equity.drawdown[i];
    }
    ChartData equityChart = base;
    equityChart.title = tr("Equity (NetProfit)");
    equityChart.series = {std::move(equity)};
    m_equity->showData(std::move(equityChart));

    ChartData drawdownChart = base;
    drawdownChart.title = tr("Drawdown");
    // worst is an index into drawdowns and is empty when there is none to name; the title then
    // goes without a depth.
    if (m_sheet.equity.worst)
        drawdownChart.title +=
            QStringLiteral(" (worst ") +
            trust::amountText(m_sheet, m_sheet.equity.drawdowns[*m_sheet.equity.worst].depth,
                              m_locale) +
            QLatin1Char(')');
    drawdownChart.series = {std::move(drawdown)};
    m_drawdown->showData(std::move(drawdownChart));

    ChartSeries rolling{ChartSeries::Kind::Line, {}, hitGreen, 1.5, tr("Win rate")};
    rolling.values.reserve(n);
    for (const auto &v : m_sheet.rolling.winRateSeries)
        rolling.values.push_back(valueOr(v));
    // One rate repeated for each row gives a level line to read the rolling rate against. Without
    // an all-time rate the whole series is nan.
    ChartSeries allTime{ChartSeries::Kind::Line,
                        std::vector<double>(n, valueOr(m_sheet.rolling.allTimeWinRate)), Qt::gray,
                        1.0, tr("All-time win rate")};
    // The last use of base, which is moved from here; a further chart must take its copy before
    // this line.
    ChartData rollingChart = std::move(base);
    rollingChart.title = tr("Win rate of the last %1 days, and of all days (grey)")
                             .arg(m_sheet.rolling.seriesWindow);
    // Replaces the amount format from base, since the values here are rates rather than prices.
    rollingChart.format = chartValueFormat(QStringLiteral("HitRatio"), m_window);
    rollingChart.series = {std::move(rolling), std::move(allTime)};
    m_rolling->showData(std::move(rollingChart));
}

// Draws the days in view in the stop table plus the days their levels are tested against. Called
// on scrolling, range changes, showing and new data, so it must cope with an empty table and with
// repeated calls.
void TrustView::updateCloseChart()
{
    const int rows = m_stopModel->rowCount();
    if (rows == 0) {
        m_closeRows = {0, -1};
        m_close->clearData();
        return;
    }
    // rowAt answers -1 where no row lies. In a table taller than its rows the bottom lookup does
    // so, and the last row is taken instead.
    int top = m_stopTable->rowAt(0);
    int bottom = m_stopTable->rowAt(m_stopTable->viewport()->height() - 1);
    if (top < 0)
        top = 0;
    if (bottom < 0)
        bottom = rows - 1;
    // The days after the last one shown are the ones its levels are tested against.
    const int end = std::min(rows - 1, bottom + static_cast<int>(m_sheet.stops.horizon));
    // With rows 100 to 109 in view and a horizon of 5, end is 114; near the end of the sheet it
    // stops at the last row. An unchanged range needs no new drawing unless the chart has been
    // cleared since.
    if (m_closeRows == std::make_pair(top, end) && m_close->drawing().isLoaded())
        return;
    m_closeRows = {top, end};
    // Both ends are included, so rows 100 to 114 make 15 entries.
    const auto count = static_cast<std::size_t>(end - top + 1);
    ChartData closeChart;
    closeChart.titlePointSize = chartTitlePoints;
    closeChart.format = ValueFormat::amount(m_sheet.decimals);
    closeChart.title = tr("Close, stop profit (blue), stop loss (red)");
    ChartSeries close{ChartSeries::Kind::Line, std::vector<double>(count, nan), Qt::black, 1.5,
                      tr("Close")};
    ChartSeries profit{ChartSeries::Kind::Steps, std::vector<double>(count, nan), profitBlue, 1.2,
                       tr("Stop profit")};
    ChartSeries loss{ChartSeries::Kind::Steps, std::vector<double>(count, nan), lossRed, 1.2,
                     tr("Stop loss")};
    closeChart.dates.reserve(count);
    for (int r = top; r <= end; ++r) {
        // The series start at the top row in view, so row 103 with top 100 goes to entry 3.
        const auto i = static_cast<std::size_t>(r - top);
        const trust::TrustRow &row = m_sheet.rows[static_cast<std::size_t>(r)];
        closeChart.dates.push_back(row.date);
        close.values[i] = valueOr(row.advisor.close);
        // Days past the last one in view add only their closes; their own levels belong to rows
        // not shown.
        if (r > bottom)
            continue;
        // A day without levels has no outcome and keeps nan in both level series.
        if (const trust::StopOutcome *o = m_stopModel->outcome(r)) {
            profit.values[i] = o->stopProfit.toDouble();
            loss.values[i] = o->stopLoss.toDouble();
        }
    }
    closeChart.series = {std::move(close), std::move(profit), std::move(loss)};
    m_close->showData(std::move(closeChart));
}

// The zero timer runs once control is back in the event loop. Passing this as its context drops
// the call if the view is destroyed before then.
void TrustView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The table's visible rows are known once it is laid out.
    QTimer::singleShot(0, this, &TrustView::updateCloseChart);
}

} // namespace korvane::instrument
