#include "instrument/widgets/instrumentwindow.h"

#include "core/twips.h"
#include "core/widgets/fittedlabel.h"
#include "core/widgets/layoutfont.h"
#include "core/widgets/screenpointer.h"
#include "instrument/chartlogic/chartoperations.h"
#include "instrument/chartview/chartview.h"
#include "instrument/data/statcells.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/signalsummary.h"
#include "instrument/logic/stopadvice.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trustview/trustview.h"
#include "instrument/widgets/advicegridmodel.h"
#include "instrument/widgets/buttonpictures.h"
#include "instrument/widgets/captionedgrid.h"
#include "instrument/widgets/statgridmodel.h"
#include "netfile/session.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDrag>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace korvane::instrument {

namespace {

using core::twipsRect;

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twipsRect(left, top, width, height));
}

// The stop frame's font, the same in every window.
QFont smallBoldFont()
{
    return core::layoutFont(QString::fromLatin1(stopPanelFontFamily), stopPanelFontPointSize,
                            stopPanelFontBold);
}

// The prompt shown until the first selection ("Chose", as the program spells it).
constexpr char choseANetwork[] = "Chose A Network";

QColor toColor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

const QColor lightGrey = toColor(stopPanelBackground);

// Tops of Panel3D8(0..3) in Frame3D5, and the bottom of the frame's inner area, in twips.
constexpr std::array<int, 4> panelTops = {360, 600, 960, 1200};
constexpr int stopFrameInnerBottom = 1680;
// Heights of Frame3D5 and of Frame3D2 around it, in twips.
constexpr int stopFrameHeight = 1695;
constexpr int stopOuterFrameHeight = 2055;

// A short code for a button picture from the menu entry's caption: "US$-JPY" gives "JPY",
// "S&P 500" gives "S&P", "ORCL" stays.
QString buttonCode(const QString &menuCaption)
{
    QString text = menuCaption;
    text.remove(QStringLiteral("US$"));
    text.remove(QLatin1Char('$'));
    const QStringList parts =
        text.split(QRegularExpression(QStringLiteral("[- ]")), Qt::SkipEmptyParts);
    return parts.isEmpty() ? menuCaption.left(4) : parts.first().left(4);
}

// Counts the window's operations in progress; they nest when the menu path runs the steps.
// The window may be gone after an event pump: then there is nothing to count down.
class Busy {
public:
    Busy(QObject *owner, int &depth) : m_owner(owner), m_depth(&depth) { ++*m_depth; }
    ~Busy()
    {
        if (m_owner)
            --*m_depth;
    }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    QPointer<QObject> m_owner;
    int *m_depth;
};

void dragOutline(QWidget *control)
{
    // An outline of the control follows the pointer; nothing accepts the drop.
    QPixmap outline(control->size());
    outline.fill(Qt::transparent);
    QPainter p(&outline);
    p.setOpacity(0.45);
    p.drawPixmap(0, 0, control->grab());
    p.setOpacity(1.0);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(outline.rect().adjusted(0, 0, -1, -1));
    p.end();
    auto *drag = new QDrag(control);
    drag->setMimeData(new QMimeData);
    drag->setPixmap(outline);
    drag->setHotSpot(control->mapFromGlobal(QCursor::pos()));
    drag->exec(Qt::MoveAction);
}

void showMessageBox(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace

InstrumentWindow::InstrumentWindow(WindowKind kind, netfile::Session &session,
                                   const QSize &mainWindowSize, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_traits(windowTraits(kind)), m_session(session),
      m_pumpEvents([] { QCoreApplication::processEvents(); }), m_startDrag(dragOutline),
      m_presentMessage(showMessageBox)
{
    setObjectName(m_traits.name);
    setWindowTitle(m_traits.caption);
    m_chartState.window = kind;
    m_statModel = new StatGridModel(&m_data1, this);
    m_adviceModel = new AdviceGridModel(&m_data2, this);
    connect(&m_data1, &DataSource::repositioned, this, &InstrumentWindow::onData1Reposition);
    buildLayout();
    load(mainWindowSize);
}

InstrumentWindow::~InstrumentWindow() = default;

InstrumentWindow *InstrumentWindow::open(QMdiArea *area, WindowKind kind, netfile::Session &session)
{
    auto *window = new InstrumentWindow(kind, session, area->window()->size());
    // No control box: a title only, without system menu, minimise, maximise or close buttons.
    QMdiSubWindow *sub =
        area->addSubWindow(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    connect(sub, &QMdiSubWindow::windowStateChanged, window,
            [window](Qt::WindowStates before, Qt::WindowStates now) {
                if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                    window->activate();
            });
    sub->showMaximized();
    return window;
}

void InstrumentWindow::buildLayout()
{
    m_ssPanel1 = new QFrame(this);
    m_ssPanel1->setObjectName(QStringLiteral("SSPanel1"));
    m_ssPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_ssPanel1->setLineWidth(2);

    buildToolbar();

    m_ssPanel2 = new QFrame(m_ssPanel1);
    m_ssPanel2->setObjectName(QStringLiteral("SSPanel2"));
    m_ssPanel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_ssPanel2->setLineWidth(2);
    place(m_ssPanel2, 4680, 120, 7095, 4695);
    m_graph = new ChartView(m_ssPanel2);
    m_graph->setObjectName(QStringLiteral("Graph1"));
    place(m_graph, 120, 120, 6855, 4455);
    m_chartNotice = new QLabel(m_ssPanel2);
    m_chartNotice->setObjectName(QStringLiteral("ChartNotice"));
    m_chartNotice->setWordWrap(true);
    m_chartNotice->setAutoFillBackground(true);
    m_chartNotice->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_chartNotice->setStyleSheet(QStringLiteral("background: #ffffe1; color: #800000"));
    place(m_chartNotice, 240, 240, 6615, 300);
    m_chartNotice->hide();

    m_frame1 = new QGroupBox(m_ssPanel1);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    place(m_frame1, 120, 840, 4455, 1935);
    m_label1 = new QLabel(QString::fromLatin1(choseANetwork), m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_label1->setAlignment(Qt::AlignCenter);
    {
        QPalette red = m_label1->palette();
        red.setColor(QPalette::WindowText, QColor(255, 0, 0));
        m_label1->setPalette(red);
    }
    place(m_label1, m_traits.label1Left, 240, 1575, 255);
    m_image1 = new QLabel(m_frame1);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setPixmap(networkPicture(core::twips(480)));
    place(m_image1, m_traits.image1Left, 120, 480, 480);
    m_notice = new QLabel(m_frame1);
    m_notice->setObjectName(QStringLiteral("Notice"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setFrameStyle(QFrame::Box | QFrame::Plain);
    {
        QPalette red = m_notice->palette();
        red.setColor(QPalette::WindowText, QColor(128, 0, 0));
        m_notice->setPalette(red);
    }
    place(m_notice, 120, 240, 4215, 1575);
    m_notice->hide();

    m_adviceGrid = new CaptionedGrid(m_frame1);
    m_adviceGrid->setObjectName(QStringLiteral("TDBGridS2"));
    place(m_adviceGrid, 120, 240, 4215, 1575);
    {
        QTableView *view = m_adviceGrid->view();
        view->setModel(m_adviceModel);
        view->horizontalHeader()->hide();
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, Qt::black);
        pal.setColor(QPalette::AlternateBase, Qt::black);
        pal.setColor(QPalette::Text, QColor(0, 255, 255));
        view->setPalette(pal);
        view->setShowGrid(false);
        view->setColumnWidth(0, core::twips(adviceColumnWidth));
    }

    m_frame3d2 = new QFrame(m_ssPanel1);
    m_frame3d2->setObjectName(QStringLiteral("Frame3D2"));
    m_frame3d2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(m_frame3d2, 120, 2760, 4455, stopOuterFrameHeight);
    m_frame3d5 = new QGroupBox(m_frame3d2);
    m_frame3d5->setObjectName(QStringLiteral("Frame3D5"));
    place(m_frame3d5, 120, 240, 4215, stopFrameHeight);
    // The period caption names two dates and two time labels, often more than the frame's width
    // holds at its size: it is drawn above the panels, shrunk onto one line where it can be and
    // wrapped between words where it cannot.
    m_stopCaption = new core::FittedLabel(m_frame3d5);
    m_stopCaption->setObjectName(QStringLiteral("Frame3D5Caption"));
    m_stopCaption->setDesignedFont(smallBoldFont());
    m_stopCaption->setWordWrap(true);
    m_stopCaption->setMaxLines(1);
    m_stopCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_stopCaption, 120, 45, 3975, 315);
    for (int i = 0; i < 4; ++i) {
        auto *panel = new core::FittedLabel(m_frame3d5);
        panel->setObjectName(QStringLiteral("Panel3D8_%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        panel->setDesignedFont(smallBoldFont());
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, lightGrey);
        pal.setColor(QPalette::WindowText, toColor(stopPanelColour(i)));
        panel->setPalette(pal);
        place(panel, 120, panelTops[i], 3975, 255);
        m_panels[i] = panel;
    }
    m_stopNotice = new QLabel(m_frame3d5);
    m_stopNotice->setObjectName(QStringLiteral("StopNotice"));
    m_stopNotice->setFont(smallBoldFont());
    m_stopNotice->setWordWrap(true);
    {
        QPalette pal = m_stopNotice->palette();
        pal.setColor(QPalette::WindowText, QColor(128, 0, 0));
        m_stopNotice->setPalette(pal);
    }
    m_stopNotice->setAutoFillBackground(true);
    m_stopNotice->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_stopNotice->setAlignment(Qt::AlignCenter);
    m_stopNotice->hide();

    m_ssFrame1 = new QFrame(m_ssPanel1);
    m_ssFrame1->setObjectName(QStringLiteral("SSFrame1"));
    m_ssFrame1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(m_ssFrame1, 120, 4800, 11655, 2055);
    m_statGrid = new CaptionedGrid(m_ssFrame1);
    m_statGrid->setObjectName(QStringLiteral("TDBGridS1"));
    m_statGrid->setCaption(QStringLiteral("Statistics"));
    place(m_statGrid, 120, 240, 11415, 1695);
    {
        QTableView *view = m_statGrid->view();
        view->setModel(m_statModel);
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, lightGrey);
        pal.setColor(QPalette::AlternateBase, lightGrey);
        view->setPalette(pal);
        for (int c = 0; c < statGridColumnCount; ++c)
            view->setColumnWidth(c, core::twips(m_statModel->columnWidth(c)));
        connect(
            m_statModel, &StatGridModel::columnWidthChanged, view,
            [view](int column, int twips) { view->setColumnWidth(column, core::twips(twips)); });
        // Clicking a cell or heading reports its column; double-clicking a heading charts it.
        connect(view, &QTableView::clicked, this,
                [this](const QModelIndex &index) { reportColumn(index.column()); });
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &InstrumentWindow::reportColumn);
        connect(view->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
                [this](int column) {
                    reportColumn(column);
                    drawColumnChart();
                });
    }

    if (m_traits.rightButtonHandlers) {
        makeDraggable(m_toolbar);
        makeDraggable(m_frame3d5);
        for (CaptionedGrid *grid : {m_statGrid, m_adviceGrid}) {
            grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(grid->view(), &QWidget::customContextMenuRequested, this,
                    [this, grid](const QPoint &pos) { showGridMenu(grid, pos); });
        }
    }
    for (QLabel *panel : m_panels)
        makeDraggable(panel);

    // Beside the window's own controls, in the top right corner: the way to the trust page.
    m_trustButton = new QToolButton(m_ssPanel1);
    m_trustButton->setObjectName(QStringLiteral("TrustButton"));
    m_trustButton->setText(tr("Trust Sheet"));
    m_trustButton->setToolTip(
        tr("Can this network still be trusted? Drawdowns, profit per month, recent against "
           "all-time figures and the stop levels tested through history"));
    m_trustButton->setEnabled(false);
    connect(m_trustButton, &QToolButton::clicked, this, [this] { showTrustPage(true); });
    m_trustView = new TrustView(this);
    m_trustView->hide();
    connect(m_trustView, &TrustView::backRequested, this, [this] { showTrustPage(false); });
}

void InstrumentWindow::placeTrustControls()
{
    const QSize hint = m_trustButton->sizeHint();
    m_trustButton->setGeometry(std::max(0, m_ssPanel1->width() - hint.width() - 8), 8, hint.width(),
                               hint.height());
    m_trustView->setGeometry(rect());
}

void InstrumentWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTrustControls();
}

bool InstrumentWindow::isTrustPageShown() const
{
    return m_trustView->isVisibleTo(this);
}

bool InstrumentWindow::showTrustPage(bool show)
{
    if (show && (!m_selection || m_selection->rows == 0 || m_busy > 0))
        return false;
    if (show == isTrustPageShown())
        return true;
    if (show) {
        updateTrustPage();
        placeTrustControls();
        m_ssPanel1->hide();
        m_trustView->show();
        m_trustView->raise();
    } else {
        m_trustView->hide();
        m_ssPanel1->show();
    }
    emit trustPageToggled(show);
    return true;
}

void InstrumentWindow::updateTrustPage()
{
    if (!m_trustStale || !m_selection)
        return;
    core::ScreenPointer::Hourglass hourglass;
    m_trustView->showSelection(*m_selection);
    m_trustStale = false;
}

void InstrumentWindow::buildToolbar()
{
    m_toolbar = new QToolBar(m_ssPanel1);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    place(m_toolbar, 120, 120, m_traits.toolbarWidth, m_traits.toolbarHeight);
    const int icon = core::twips(m_traits.toolbarHeight) - 10;
    m_toolbar->setIconSize(QSize(icon, icon));
    for (int button = 1; button <= 6; ++button) {
        const Instrument *instrument = instrumentAt(m_kind, button);
        QAction *action =
            m_toolbar->addAction(instrumentButtonIcon(buttonCode(instrument->menuCaption),
                                                      toColor(m_traits.buttonColour), icon),
                                 QString());
        action->setToolTip(instrument->toolTip);
        action->setData(instrument->id);
        action->setObjectName(QStringLiteral("Button%1").arg(button));
        const int id = instrument->id;
        connect(action, &QAction::triggered, this, [this, id] { selectInstrument(id); });
    }
}

void InstrumentWindow::makeDraggable(QWidget *control)
{
    m_draggable.append(control);
    control->installEventFilter(this);
    // Presses on a toolbar land on its buttons: they drag the toolbar too.
    if (control == m_toolbar)
        for (QToolButton *button : m_toolbar->findChildren<QToolButton *>())
            button->installEventFilter(this);
}

bool InstrumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *control = widget;
        if (widget && widget->parentWidget() == m_toolbar && m_draggable.contains(m_toolbar))
            control = m_toolbar;
        if (control && m_draggable.contains(control)) {
            m_startDrag(control);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InstrumentWindow::load(const QSize &mainWindowSize)
{
    m_isBound = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    m_ssPanel1->setGeometry(0, core::twips(m_traits.ssPanel1Top), mainWindowSize.width(),
                            static_cast<int>(0.82 * mainWindowSize.height()));
    placeTrustControls();
    m_label1->show();
    m_image1->show();
    m_statGrid->hide();
    m_adviceGrid->hide();
    m_frame3d5->hide();
    m_statModel->setNumberFormats(m_traits.laidOutFormats);
    chart().setInt(ChartControl::DrawingState, ChartControl::Cleared);
}

bool InstrumentWindow::pressButton(int button)
{
    const Instrument *instrument = instrumentAt(m_kind, button);
    return instrument && selectInstrument(instrument->id);
}

bool InstrumentWindow::selectInstrument(int id)
{
    return runSelection(id, nullptr);
}

bool InstrumentWindow::showSelection(const InstrumentSelection &selection)
{
    return runSelection(selection.id, &selection);
}

bool InstrumentWindow::runSelection(int id, const InstrumentSelection *given)
{
    if (m_busy > 0 || m_unloaded)
        return false;
    QPointer<InstrumentWindow> self(this);
    {
        Busy busy(this, m_busy);
        core::ScreenPointer::Hourglass hourglass;
        clearWindow();
        if (!self)
            return true;
        try {
            bindInstrument(given ? *given : computeSelection(networkFile(), m_kind, id));
            if (boundSelection().rows > 0) {
                drawNetProfitChart();
                showSignalSummary();
            }
        } catch (const std::exception &e) {
            if (!self)
                return true;
            if (problem().isEmpty())
                showProblem(selectionFailedText(id, QString::fromUtf8(e.what())));
        }
        if (!self)
            return true;
    }
    syncStatGridRow();
    emit selectionFinished(id);
    return true;
}

netfile::NetworkFile &InstrumentWindow::networkFile() const
{
    if (!m_session.network)
        throw std::runtime_error("the network file is not open");
    return *m_session.network;
}

const InstrumentSelection &InstrumentWindow::boundSelection() const
{
    if (!m_selection)
        throw std::runtime_error("no instrument is bound");
    return *m_selection;
}

void InstrumentWindow::fail(const QString &problem)
{
    showProblem(problem);
    throw std::runtime_error(problem.toStdString());
}

void InstrumentWindow::pumpEvents()
{
    if (m_pumpEvents)
        m_pumpEvents();
}

void InstrumentWindow::clearWindow()
{
    Busy busy(this, m_busy);
    QPointer<InstrumentWindow> self(this);
    m_label1->hide();
    m_image1->hide();
    m_statGrid->hide();
    pumpEvents();
    if (!self)
        return;
    m_adviceGrid->hide();
    m_frame3d5->hide();
    m_frame1->setTitle(QString());
    m_stopCaption->clear();
    for (QLabel *panel : m_panels)
        panel->clear();
    showProblem(QString());
    showStopProblem(QString());
    pumpEvents();
    if (!self)
        return;
    chart().setInt(ChartControl::DrawingState, ChartControl::Cleared);
    m_adviceGrid->setCaption(QString());
}

void InstrumentWindow::bindInstrument(const InstrumentSelection &selection)
{
    m_isBound = true;
    m_selection = selection;
    m_trustStale = true;
    m_trustButton->setEnabled(selection.rows > 0);
    if (isTrustPageShown()) {
        if (selection.rows > 0)
            updateTrustPage();
        else
            showTrustPage(false);
    }
    const int id = selection.id;
    m_data1.setSource(selection.statQuery, selection.statFailure.isEmpty()
                                               ? std::optional<jet::ResultSet>(selection.stat)
                                               : std::nullopt);
    if (!selection.statFailure.isEmpty())
        fail(selectionFailedText(id, selection.statFailure));
    m_data2.setSource(selection.adviceQuery, selection.adviceFailure.isEmpty()
                                                 ? std::optional<jet::ResultSet>(selection.advice)
                                                 : std::nullopt);
    if (!selection.adviceFailure.isEmpty())
        fail(selectionFailedText(id, selection.adviceFailure));
    // Said here, so that the menu path, which runs the steps one by one, says it too.
    if (selection.rows == 0)
        showProblem(noStatisticsText(id));
}

void InstrumentWindow::onData1Reposition()
{
    // The grid follows Data1 once the moves of the moment are over.
    if (!m_gridSyncPending) {
        m_gridSyncPending = true;
        QTimer::singleShot(0, this, [this] {
            m_gridSyncPending = false;
            syncStatGridRow();
        });
    }
}

void InstrumentWindow::syncStatGridRow()
{
    const jet::Recordset &rs = m_data1.recordset();
    if (!rs.isOpen() || rs.recordCount() == 0 || rs.eof() || rs.bof())
        return;
    QTableView *view = m_statGrid->view();
    const QModelIndex current =
        m_statModel->index(static_cast<int>(rs.position()),
                           view->currentIndex().column() < 0 ? 0 : view->currentIndex().column());
    view->setCurrentIndex(current);
    view->scrollTo(current);
}

void InstrumentWindow::drawNetProfitChart()
{
    const ChartResult result =
        instrument::drawNetProfitChart(chart(), boundSelection().chart, m_chartState);
    if (!result.drawn())
        throw std::runtime_error(result.message.toStdString());
    if (!result.message.isEmpty()) {
        m_chartNotice->setText(result.message);
        m_chartNotice->show();
        m_chartNotice->raise();
    }
}

void InstrumentWindow::drawColumnChart()
{
    if (m_busy > 0 || !m_session.network || !m_isBound || !m_selection)
        return;
    const ChartResult result =
        instrument::drawColumnChart(chart(), m_session.network->database(), m_chartState,
                                    m_selection->name, m_selection->id, [](bool busy) {
                                        if (busy)
                                            core::ScreenPointer::setHourglass();
                                        else
                                            core::ScreenPointer::setNormal();
                                    });
    if (!result.drawn() && !result.message.isEmpty())
        m_presentMessage(result.title.isEmpty() ? QString::fromLatin1(chartMessageTitle)
                                                : result.title,
                         result.message);
}

void InstrumentWindow::reportColumn(int column)
{
    if (column >= 0 && column < statGridColumnCount)
        m_chartState.reportColumn(StatGridModel::dataField(column));
}

void InstrumentWindow::showSignalSummary()
{
    Busy busy(this, m_busy);
    QPointer<InstrumentWindow> self(this);
    const InstrumentSelection &selection = boundSelection();
    m_data1.recordset().moveLast();
    if (!selection.summary)
        throw std::runtime_error(selection.summaryFailure.toStdString());
    const SignalSummary &summary = *selection.summary;

    QPalette colour = m_frame1->palette();
    colour.setColor(QPalette::WindowText, toColor(summary.frame1Colour));
    colour.setColor(QPalette::Text, toColor(summary.frame1Colour));
    m_frame1->setPalette(colour);
    m_frame1->setTitle(summary.frame1Caption);
    m_adviceGrid->setCaption(summary.adviceGridCaption);
    m_stopCaption->setText(summary.stopFrameCaption);
    core::fitTogether({m_stopCaption});

    for (int c = 0; c < statGridColumnCount; ++c)
        m_statModel->setColumnWidth(c, statColumnWidth);
    m_statModel->setNumberFormats(selection.formats);
    m_statModel->setColumnWidth(statWideColumn, statWideColumnWidth);
    m_adviceGrid->view()->setColumnWidth(0, core::twips(adviceColumnWidth));

    showStopAdvice(selection);

    // What follows lets pending events run, which may bind another selection or close the
    // window: nothing of the selection is read after this point.
    syncStatGridRow();
    m_statGrid->show();
    pumpEvents();
    if (!self)
        return;
    m_adviceGrid->show();
    chart().setInt(ChartControl::DrawingState, ChartControl::Drawn);
    pumpEvents();
    if (!self)
        return;
    m_frame3d5->show();
}

void InstrumentWindow::showStopAdvice(const InstrumentSelection &selection)
{
    if (!selection.stop)
        return;
    const StopAdviceReading &reading = *selection.stop;
    m_stopQueries.add(QString::fromStdString(reading.query));
    for (int i = 0; i < 4; ++i)
        if (reading.advice.panels[i])
            m_panels[i]->setText(*reading.advice.panels[i]);
    fitStopPanels();
    if (!reading.problem.isEmpty()) {
        const bool lossHalf = reading.advice.problem && reading.advice.problem->lossHalf;
        showStopProblem(reading.problem, lossHalf ? 2 : 0);
    }
}

void InstrumentWindow::fitStopPanels()
{
    // The four lines share one size. Where even the smallest size leaves a line too long, its
    // panel grows to two lines and pushes the ones below it down, into the room the frame has
    // below its last panel, and beyond it the frames grow.
    for (int i = 0; i < 4; ++i)
        place(m_panels[i], 120, panelTops[i], 3975, 255);
    const int growth = core::fitStack(QList<core::FittedLabel *>(m_panels.begin(), m_panels.end()));
    const int spare = core::twips(stopFrameInnerBottom) - m_panels[3]->geometry().bottom() - 1;
    const int frameGrowth = growth > 0 ? std::max(0, -spare) : 0;
    m_frame3d5->resize(m_frame3d5->width(), core::twips(stopFrameHeight) + frameGrowth);
    m_frame3d2->resize(m_frame3d2->width(), core::twips(stopOuterFrameHeight) + frameGrowth);
}

void InstrumentWindow::activate()
{
    chart().setInt(ChartControl::DrawingState, ChartControl::Cleared);
    core::ScreenPointer::setNormal();
}

void InstrumentWindow::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_isBound) {
        m_data1.close();
        m_data2.close();
        clearWindow();
    }
}

void InstrumentWindow::closeEvent(QCloseEvent *event)
{
    // The window goes whatever the unload step meets: an exception must not travel through Qt's
    // event delivery, and the record sets go with the window anyway.
    try {
        unload();
    } catch (...) {
    }
    event->accept();
}

void InstrumentWindow::showProblem(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    if (text.isEmpty())
        m_chartNotice->hide();
}

void InstrumentWindow::showStopProblem(const QString &text, int firstUnwrittenPanel)
{
    // The explanation stands where the lines that could not be worked out would be.
    const int top = panelTops.at(firstUnwrittenPanel);
    place(m_stopNotice, 120, top, 3975, stopFrameInnerBottom - top);
    m_stopNotice->raise();
    m_stopNotice->setText(text);
    m_stopNotice->setToolTip(text);
    m_stopNotice->setVisible(!text.isEmpty());
}

ChartControl &InstrumentWindow::chart()
{
    return m_graph->control();
}

QString InstrumentWindow::signalCaption() const
{
    return m_frame1->title();
}

QColor InstrumentWindow::signalColour() const
{
    return m_frame1->palette().color(QPalette::WindowText);
}

QString InstrumentWindow::stopCaption() const
{
    return m_stopCaption->text();
}

QString InstrumentWindow::panelText(int panel) const
{
    return m_panels.at(panel)->text();
}

QString InstrumentWindow::problem() const
{
    if (!m_notice->text().isEmpty())
        return m_notice->text();
    return m_chartNotice->isHidden() ? QString() : m_chartNotice->text();
}

QString InstrumentWindow::stopProblem() const
{
    return m_stopNotice->text();
}

void InstrumentWindow::showGridMenu(CaptionedGrid *grid, const QPoint &pos)
{
    QTableView *view = grid->view();
    const QModelIndex at = view->indexAt(pos);
    QMenu menu(view);
    QAction *copy = menu.addAction(tr("&Copy"));
    copy->setEnabled(at.isValid() || view->selectionModel()->hasSelection());
    QAction *chart = nullptr;
    if (grid == m_statGrid) {
        chart = menu.addAction(tr("C&hart This Column"));
        chart->setEnabled(at.isValid() || view->currentIndex().isValid());
    }
    QAction *chosen = menu.exec(view->viewport()->mapToGlobal(pos));
    if (chosen == copy) {
        copyCells(grid, pos);
    } else if (chosen && chosen == chart) {
        reportColumn(at.isValid() ? at.column() : view->currentIndex().column());
        drawColumnChart();
    }
}

void InstrumentWindow::copyCells(CaptionedGrid *grid, const QPoint &pos)
{
    const QTableView *view = grid->view();
    QApplication::clipboard()->setText(selectedCellsText(view, view->indexAt(pos)));
}

} // namespace korvane::instrument
