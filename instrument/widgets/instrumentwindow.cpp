/*
 * Shows one kind of instrument window: a toolbar of instruments, a chart, a signal panel with
 * advice, stop levels, a statistics grid and a trust page laid over them. A selection passes
 * through runSelection, which empties the display, binds the query results to two data sources
 * and, where there are rows, draws the chart and fills in the texts. Steps report failure by
 * throwing, and runSelection turns the exception into a notice in the window. Pending events run
 * between steps, so a busy counter turns away a second selection and guarded pointers detect that
 * the window has gone. Fonts, pictures and positions derive from the zoom, and relayout places the
 * parts again when the window's size or its texts change.
 */
#include "instrument/widgets/instrumentwindow.h"

#include "core/widgets/contrast.h"
#include "core/widgets/fittedlabel.h"
#include "core/widgets/layoutfont.h"
#include "core/widgets/screenpointer.h"
#include "instrument/chartlogic/chartoperations.h"
#include "instrument/chartview/chartview.h"
#include "instrument/data/statcells.h"
#include "instrument/data/statcsv.h"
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
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace korvane::instrument {

namespace {

// The designed fonts of the window's texts: the window's own face and the stop frame's.
constexpr double windowFontPointSize = 8.25;
constexpr double gridFontPointSize = 7.5;

// The zoom multiplies the point size, so the default 8.25 points at a zoom of 2 asks for 16.5.
QFont windowFont(double zoom, bool bold = false, double pointSize = windowFontPointSize)
{
    return core::layoutFont(QStringLiteral("MS Sans Serif"), pointSize * zoom, bold);
}

// Family, size and weight come from the stop panel constants, and only the size follows the zoom.
QFont smallBoldFont(double zoom)
{
    return core::layoutFont(QString::fromLatin1(stopPanelFontFamily), stopPanelFontPointSize * zoom,
                            stopPanelFontBold);
}

// The prompt shown until the first selection ("Chose", as the program spells it).
constexpr char choseANetwork[] = "Chose A Network";

// The one setting the window keeps: its zoom.
constexpr char settingsOrganisation[] = "KORVANE";
constexpr char settingsApplication[] = "KORVANE";
// storedZoom and storeZoom must use the same organisation, application and key; changing one of
// them makes zooms stored earlier unreachable.
constexpr char zoomKey[] = "instrumentWindow/zoom";

QColor toColor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

const QColor lightGrey = toColor(stopPanelBackground);
// Where the design fixes a light background its text stays dark, whatever the desktop's palette.
const QColor darkText(0, 0, 0);
// The notices' own face: dark red on pale yellow.
const QColor noticeText(128, 0, 0);
const QColor noticeFace(255, 255, 225);

// The bottom of Frame3D5's inner area (below its last line), in twips.
constexpr int stopFrameInnerBottom = 1680;

// Counts the window's operations in progress; they nest when the menu path runs the steps.
// The window may be gone after an event pump: then there is nothing to count down.
class Busy {
public:
    // The depth must be a member of the owner: the destructor takes the owner being alive as its
    // proof that the counter still exists.
    Busy(QObject *owner, int &depth) : m_owner(owner), m_depth(&depth) { ++*m_depth; }
    ~Busy()
    {
        if (m_owner)
            --*m_depth;
    }
    // A copy would count down a second time for a single count up and let the window look idle in
    // the middle of an operation.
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
    // A one-pixel pen draws the right and bottom lines just outside the rectangle's size. For a
    // control of 100 by 40 the rectangle is 99 by 39, which puts those lines on the last column
    // and row of the pixmap instead of beyond it.
    p.drawRect(outline.rect().adjusted(0, 0, -1, -1));
    p.end();
    auto *drag = new QDrag(control);
    // Qt refuses to start a drag that has no mime data, so an empty one is given.
    drag->setMimeData(new QMimeData);
    drag->setPixmap(outline);
    // The outline is held at the point where the control was gripped, so it starts out exactly
    // over the control.
    drag->setHotSpot(control->mapFromGlobal(QCursor::pos()));
    // Qt disposes of the QDrag after the operation; deleting it here as well would free it twice.
    drag->exec(Qt::MoveAction);
}

// The default way of presenting a message: it is modal and returns once the box is dismissed.
void showMessageBox(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.exec();
}

// Draws a toolbar button as the style does, and its keyboard focus as a ring around the picture:
// the style's own mark lies under the badge, which fills the button.
class FocusRingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        // The ring appears only when focus came by the keyboard, so a button focused in another
        // way keeps its plain look.
        if (control != CC_ToolButton || !(option->state & State_HasFocus) ||
            !(option->state & State_KeyboardFocusChange))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is two pixels wide and straddles the path, so moving the path in by one pixel
        // keeps the whole ring within the button.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 3, 3);
        painter->restore();
    }
};

void setNoticeColours(QWidget *notice)
{
    QPalette pal = notice->palette();
    pal.setColor(QPalette::Window, noticeFace);
    pal.setColor(QPalette::WindowText, noticeText);
    notice->setPalette(pal);
    // A label leaves its background to its parent by default; without this the pale face set in
    // the palette would not be painted.
    notice->setAutoFillBackground(true);
}

} // namespace

// Builds the parts, then zooms, sizes and loads them. The order matters: buildStopFrame makes the
// toolbar draggable and needs its buttons, buildKeyboardPaths links widgets from the earlier
// steps, and relayout does nothing until the trust button exists. The event pump, drag, message
// and save dialog are held as functions, and the ones set here are the defaults.
InstrumentWindow::InstrumentWindow(WindowKind kind, netfile::Session &session,
                                   const QSize &mainWindowSize, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_traits(windowTraits(kind)), m_session(session),
      m_pumpEvents([] { QCoreApplication::processEvents(); }), m_startDrag(dragOutline),
      m_presentMessage(showMessageBox),
      m_chooseSavePath([this](const QString &title, const QString &start, const QString &filter) {
          return QFileDialog::getSaveFileName(this, title, start, filter);
      })
{
    setObjectName(m_traits.name);
    setWindowTitle(m_traits.caption);
    m_chartState.window = kind;
    m_statModel = new StatGridModel(&m_data1, this);
    m_adviceModel = new AdviceGridModel(&m_data2, this);
    connect(&m_data1, &DataSource::repositioned, this, &InstrumentWindow::onData1Reposition);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("WindowArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area would otherwise be an extra stop for the Tab key between the window's own
    // controls.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget;
    m_scroll->setWidget(m_content);
    m_ssPanel1 = new QFrame(m_content);
    m_ssPanel1->setObjectName(QStringLiteral("SSPanel1"));
    m_ssPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_ssPanel1->setLineWidth(2);

    buildToolbar();
    buildChart();
    buildSignalPanel();
    buildStopFrame();
    buildStatisticsGrid();
    buildTrustPage();
    buildKeyboardPaths();
    // Called directly because setZoom returns early when the zoom does not change; a window that
    // stays at its initial zoom would be left without fonts, badges and positions.
    applyZoom();
    resize(mainWindowSize);
    load();
}

InstrumentWindow::~InstrumentWindow() = default;

// Creates the window, restores the stored zoom and shows it maximised in the MDI area. The
// sub-window takes the window as its child, so the caller does not own the returned pointer.
InstrumentWindow *InstrumentWindow::open(QMdiArea *area, WindowKind kind, netfile::Session &session)
{
    auto *window = new InstrumentWindow(kind, session, area->window()->size());
    window->setZoom(storedZoom());
    // No control box: a title only, without system menu, minimise, maximise or close buttons.
    QMdiSubWindow *sub =
        area->addSubWindow(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing deletes the sub-window and the instrument window inside it, so pointers kept
    // elsewhere must be guarded.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    connect(sub, &QMdiSubWindow::windowStateChanged, window,
            [window](Qt::WindowStates before, Qt::WindowStates now) {
                // Reacts to the change from inactive to active alone. Other state changes of an
                // already active sub-window, such as maximising, would otherwise clear the chart's
                // drawing state again.
                if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                    window->activate();
            });
    sub->showMaximized();
    return window;
}

// Makes one checkable action per instrument. instrumentAt must yield an instrument for each
// position from 1 to 6, as its result is used at once. The action carries the instrument's id, by
// which applyZoom finds the badge and showCheckedButton finds the button to press down.
void InstrumentWindow::buildToolbar()
{
    m_toolbar = new QToolBar(m_ssPanel1);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button of the instrument shown stays down.
    m_buttons = new QActionGroup(this);
    // The optional kind of exclusion allows no button to be down, which is the state before the
    // first selection. It also lets a click release the pressed button, which showCheckedButton
    // then puts right.
    m_buttons->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int button = 1; button <= 6; ++button) {
        const Instrument *instrument = instrumentAt(m_kind, button);
        QAction *action = m_toolbar->addAction(QString());
        action->setToolTip(instrument->toolTip);
        action->setData(instrument->id);
        action->setObjectName(QStringLiteral("Button%1").arg(button));
        action->setCheckable(true);
        m_buttons->addAction(action);
        const int id = instrument->id;
        // By the time this runs the click has already changed the checked button. An accepted
        // selection sets the buttons again in bindInstrument; a refused one must be undone here,
        // or the toolbar would point at an instrument that is not shown.
        connect(action, &QAction::triggered, this, [this, id] {
            if (!selectInstrument(id))
                showCheckedButton();
        });
    }
}

void InstrumentWindow::buildChart()
{
    m_ssPanel2 = new QFrame(m_ssPanel1);
    m_ssPanel2->setObjectName(QStringLiteral("SSPanel2"));
    m_ssPanel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_ssPanel2->setLineWidth(2);
    m_graph = new ChartView(m_ssPanel2);
    m_graph->setObjectName(QStringLiteral("Graph1"));
    // The notice is a sibling of the chart and lies over it: drawNetProfitChart shows and raises
    // it when a drawn chart comes with a message, and showProblem hides it when given an empty
    // text.
    m_chartNotice = new QLabel(m_ssPanel2);
    m_chartNotice->setObjectName(QStringLiteral("ChartNotice"));
    m_chartNotice->setWordWrap(true);
    m_chartNotice->setFrameStyle(QFrame::Box | QFrame::Plain);
    setNoticeColours(m_chartNotice);
    m_chartNotice->hide();
}

// Builds the frame with the signal caption, the prompt and the advice grid. The caption is a label
// of its own instead of the group box's title, so that relayout can shrink its text and learn how
// much height it still lacks.
void InstrumentWindow::buildSignalPanel()
{
    m_frame1 = new QGroupBox(m_ssPanel1);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    // The caption: the newest signal, its date and close, in the frame's text colour.
    m_frame1Caption = new core::FittedLabel(m_frame1);
    m_frame1Caption->setObjectName(QStringLiteral("Frame1Caption"));
    m_frame1Caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_frame1Caption->setMaxLines(1);

    m_label1 = new core::FittedLabel(QString::fromLatin1(choseANetwork), m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_label1->setAlignment(Qt::AlignCenter);
    // The border keeps off the text. A frame draws its line just outside the contents, so the
    // margins above and below leave room for it within the label.
    m_label1->setContentsMargins(3, 1, 3, 1);
    m_label1->setMaxLines(1);
    // Red on the designed grey; its readable shade when the desktop's window is dark.
    QPalette red = m_label1->palette();
    red.setColor(QPalette::WindowText,
                 core::designedTextColour(QColor(255, 0, 0), red.color(QPalette::Window)));
    m_label1->setPalette(red);
    m_image1 = new QLabel(m_frame1);
    m_image1->setObjectName(QStringLiteral("Image1"));

    // Shares the advice grid's rectangle (see placeParts), so a problem is explained where the
    // advice would have been.
    m_notice = new QLabel(m_frame1);
    m_notice->setObjectName(QStringLiteral("Notice"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setFrameStyle(QFrame::Box | QFrame::Plain);
    setNoticeColours(m_notice);
    m_notice->hide();

    m_adviceGrid = new CaptionedGrid(m_frame1);
    m_adviceGrid->setObjectName(QStringLiteral("TDBGridS2"));
    QTableView *view = m_adviceGrid->view();
    view->setModel(m_adviceModel);
    view->horizontalHeader()->hide();
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::AlternateBase, Qt::black);
    pal.setColor(QPalette::Text, QColor(0, 255, 255));
    view->setPalette(pal);
    view->setShowGrid(false);
    // New advice lines may ask for a wider panel.
    connect(m_adviceModel, &QAbstractItemModel::modelReset, this, [this] { relayout(); });
}

// Builds the stop frame with its caption, four panels and a notice that covers the panels whose
// text is missing. Each panel's colour is chosen by its index, and the texts arrive later from
// showStopAdvice.
void InstrumentWindow::buildStopFrame()
{
    m_frame3d2 = new QFrame(m_ssPanel1);
    m_frame3d2->setObjectName(QStringLiteral("Frame3D2"));
    m_frame3d2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_frame3d5 = new QGroupBox(m_frame3d2);
    m_frame3d5->setObjectName(QStringLiteral("Frame3D5"));
    // The period caption names two dates and two time labels, often more than the frame's width
    // holds at its size: it is drawn above the panels, shrunk onto one line where it can be and
    // wrapped between words where it cannot, pushing the panels down.
    m_stopCaption = new core::FittedLabel(m_frame3d5);
    m_stopCaption->setObjectName(QStringLiteral("Frame3D5Caption"));
    m_stopCaption->setWordWrap(true);
    m_stopCaption->setMaxLines(1);
    m_stopCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < 4; ++i) {
        auto *panel = new core::FittedLabel(m_frame3d5);
        panel->setObjectName(QStringLiteral("Panel3D8_%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, lightGrey);
        pal.setColor(QPalette::WindowText, toColor(stopPanelColour(i)));
        panel->setPalette(pal);
        m_panels[i] = panel;
    }
    m_stopNotice = new QLabel(m_frame3d5);
    m_stopNotice->setObjectName(QStringLiteral("StopNotice"));
    m_stopNotice->setWordWrap(true);
    setNoticeColours(m_stopNotice);
    m_stopNotice->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_stopNotice->setAlignment(Qt::AlignCenter);
    m_stopNotice->hide();

    // makeDraggable looks up the toolbar's buttons at the moment of the call, so the toolbar must
    // already be filled.
    if (m_traits.rightButtonHandlers) {
        makeDraggable(m_toolbar);
        makeDraggable(m_frame3d5);
    }
    // The four panels can be dragged in every kind of window; the toolbar and the frame depend on
    // the window's traits.
    for (QLabel *panel : m_panels)
        makeDraggable(panel);
}

// Builds the statistics grid and connects its headings and cells to the chart. It also sets up the
// context menus of both grids, so the advice grid must have been built before.
void InstrumentWindow::buildStatisticsGrid()
{
    m_ssFrame1 = new QFrame(m_ssPanel1);
    m_ssFrame1->setObjectName(QStringLiteral("SSFrame1"));
    m_ssFrame1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_statGrid = new CaptionedGrid(m_ssFrame1);
    m_statGrid->setObjectName(QStringLiteral("TDBGridS1"));
    m_statGrid->setCaption(QStringLiteral("Statistics"));
    QTableView *view = m_statGrid->view();
    view->setModel(m_statModel);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, lightGrey);
    pal.setColor(QPalette::AlternateBase, lightGrey);
    pal.setColor(QPalette::Text, darkText);
    view->setPalette(pal);
    // The model holds the designed widths; the view's real widths are worked out from them again
    // whenever one changes.
    connect(m_statModel, &StatGridModel::columnWidthChanged, view, [this] { fitStatColumns(); });
    // Clicking a cell or heading reports its column; double-clicking a heading charts it.
    connect(view, &QTableView::clicked, this,
            [this](const QModelIndex &index) { reportColumn(index.column()); });
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &InstrumentWindow::reportColumn);
    connect(view->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &InstrumentWindow::chartColumn);

    // eventFilter checks this policy too, so a window without the right button handlers has no
    // grid menu from the keyboard either.
    if (m_traits.rightButtonHandlers) {
        for (CaptionedGrid *grid : {m_statGrid, m_adviceGrid}) {
            grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(grid->view(), &QWidget::customContextMenuRequested, this,
                    [this, grid](const QPoint &pos) { showGridMenu(grid, pos); });
        }
    }
}

// The button belongs to SSPanel1 but the page belongs to the window itself, so hiding SSPanel1 to
// show the page does not hide the page with it.
void InstrumentWindow::buildTrustPage()
{
    // Beside the window's own controls, in the corner of the chart's title line: the way to the
    // trust page.
    m_trustButton = new QToolButton(m_ssPanel1);
    m_trustButton->setObjectName(QStringLiteral("TrustButton"));
    m_trustButton->setText(tr("Trust Sheet"));
    m_trustButton->setToolTip(
        tr("Can this network still be trusted? Drawdowns, profit per month, recent against "
           "all-time figures and the stop levels tested through history"));
    // bindInstrument enables the button when a selection has rows, the same condition
    // showTrustPage insists on.
    m_trustButton->setEnabled(false);
    connect(m_trustButton, &QToolButton::clicked, this, [this] { showTrustPage(true); });
    m_trustView = new TrustView(this);
    m_trustView->hide();
    connect(m_trustView, &TrustView::backRequested, this, [this] { showTrustPage(false); });
}

void InstrumentWindow::buildKeyboardPaths()
{
    // Tab goes through the instrument buttons (Space or Return selects), then the statistics
    // grid (Return charts the current column), the chart, the advice and the trust page.
    QList<QWidget *> order;
    auto *ring = new FocusRingStyle;
    // Setting a style on a widget does not pass ownership, so the toolbar is made the parent and
    // the style is freed with it.
    ring->setParent(m_toolbar);
    for (QAction *action : m_buttons->actions()) {
        QWidget *button = m_toolbar->widgetForAction(action);
        button->setStyle(ring);
        // Buttons in a toolbar take no focus by default. Tab focus alone brings them into the
        // chain while a mouse click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        // Some buttons may already have this filter from makeDraggable. Qt keeps one entry for the
        // same filter object, so an event is not handled twice.
        button->installEventFilter(this);
        order << button;
    }
    order << m_statGrid->view() << m_graph << m_adviceGrid->view() << m_trustButton;
    // Qt's tab order is set pair by pair, and the pairs must be given from first to last, since
    // each call places its second widget directly after the first.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_statGrid->view()->installEventFilter(this);
    m_adviceGrid->view()->installEventFilter(this);
    // The statistics columns share what room the grid has beyond their designed widths.
    m_statGrid->view()->viewport()->installEventFilter(this);
}

// Bounds the zoom before comparing it, so a step beyond the limit changes nothing and emits
// nothing. It does not store the value: open restores a zoom without writing it back, and the
// user's commands store it themselves.
void InstrumentWindow::setZoom(double zoom)
{
    zoom = boundedZoom(zoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    applyZoom();
    emit zoomChanged(m_zoom);
}

// Stores m_zoom, not the requested step, so the setting holds the zoom that was really applied
// after bounding.
void InstrumentWindow::zoomIn()
{
    setZoom(zoomInStep(m_zoom));
    storeZoom(m_zoom);
}

void InstrumentWindow::zoomOut()
{
    setZoom(zoomOutStep(m_zoom));
    storeZoom(m_zoom);
}

// Returns to the zoom that storedZoom also falls back on when nothing usable is stored.
void InstrumentWindow::actualSize()
{
    setZoom(minimumZoom);
    storeZoom(m_zoom);
}

// A missing key or a text that is no number fails the conversion and gives the minimum zoom. A
// number outside the range is bounded, so an edited setting cannot produce an unusable window.
double InstrumentWindow::storedZoom()
{
    const QSettings settings(QString::fromLatin1(settingsOrganisation),
                             QString::fromLatin1(settingsApplication));
    bool ok = false;
    const double zoom = settings.value(QString::fromLatin1(zoomKey)).toDouble(&ok);
    return ok ? boundedZoom(zoom) : minimumZoom;
}

void InstrumentWindow::storeZoom(double zoom)
{
    QSettings settings(QString::fromLatin1(settingsOrganisation),
                       QString::fromLatin1(settingsApplication));
    settings.setValue(QString::fromLatin1(zoomKey), boundedZoom(zoom));
}

// Sets everything that depends on the zoom: badges first, then fonts and the picture, then column
// widths and positions. The final steps measure texts and size hints, so they must come after the
// fonts have been set.
void InstrumentWindow::applyZoom()
{
    const double z = m_zoom;
    // The badges take what the toolbar and its buttons leave in the style in use.
    const QStyle *style = m_toolbar->style();
    const int margin = style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, m_toolbar) +
                       style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, m_toolbar);
    const int spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, m_toolbar);
    // The room a button needs around its icon is measured: with a known icon size set, whatever
    // the button's size hint has beyond it is the frame. A hint of 39 by 38 would mean a frame of
    // 7 by 6.
    const QSize probe(32, 32);
    m_toolbar->setIconSize(probe);
    const QSize buttonFrame =
        m_toolbar->widgetForAction(m_buttons->actions().front())->sizeHint() - probe;
    // Six buttons have five gaps between them and one margin at either end. A margin of 3 and a
    // spacing of 4 reserve 6 + 20 + 1 = 27 pixels across and 6 down.
    const QSize badge =
        toolbarBadgeSize(m_traits, z, QSize(2 * margin + 5 * spacing + 1, 2 * margin), buttonFrame);
    m_toolbar->setIconSize(badge);
    for (QAction *action : m_buttons->actions()) {
        const Instrument *instrument = instrumentById(action->data().toInt());
        action->setIcon(instrumentButtonIcon(buttonCode(instrument->menuCaption),
                                             toColor(m_traits.buttonColour), badge));
    }

    m_frame1Caption->setDesignedFont(windowFont(z));
    m_label1->setDesignedFont(windowFont(z));
    m_image1->setPixmap(networkPicture(zoomedTwips(480, z)));
    m_notice->setFont(windowFont(z));
    m_chartNotice->setFont(windowFont(z));
    m_trustButton->setFont(windowFont(z));
    for (CaptionedGrid *grid : {m_adviceGrid, m_statGrid})
        grid->setFonts(windowFont(z, true, gridFontPointSize),
                       windowFont(z, false, gridFontPointSize));
    m_stopCaption->setDesignedFont(smallBoldFont(z));
    for (core::FittedLabel *panel : m_panels)
        panel->setDesignedFont(smallBoldFont(z));
    m_stopNotice->setFont(smallBoldFont(z));
    m_graph->setTextScale(z);
    // A new zoom changes the designed widths even when the grid's viewport keeps its size, in
    // which case no resize event would bring the columns up to date.
    fitStatColumns();
    relayout();
}

// Scales the model's designed widths by the zoom and lets filledColumnWidths fit them to the
// viewport. It runs on zoom changes, on changes of a designed width and on resizes of the
// viewport.
void InstrumentWindow::fitStatColumns()
{
    QTableView *stats = m_statGrid->view();
    std::vector<int> designed;
    for (int c = 0; c < statGridColumnCount; ++c)
        designed.push_back(zoomedTwips(m_statModel->columnWidth(c), m_zoom));
    const std::vector<int> widths = filledColumnWidths(designed, stats->viewport()->width());
    // Columns that already have their width are left alone. Setting a width can make a scroll bar
    // come or go, which resizes the viewport and leads back here through eventFilter, and the
    // comparison lets that settle.
    for (int c = 0; c < statGridColumnCount; ++c)
        if (stats->columnWidth(c) != widths[static_cast<std::size_t>(c)])
            stats->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

// Returns the width the advice grid would need to show its longest line uncut, or 0 when there are
// no lines or just empty ones, which places no demand on the layout.
int InstrumentWindow::adviceWidthNeeded() const
{
    // The widest advice line whole in the column (rounded up, as the cells draw fractions of a
    // pixel), which keeps the designed room beside it for the scroll bar and the frames.
    const QTableView *view = m_adviceGrid->view();
    const QFontMetricsF metrics(view->font());
    qreal widest = 0;
    for (int row = 0; row < m_adviceModel->rowCount(); ++row)
        widest = std::max(
            widest, metrics.horizontalAdvance(m_adviceModel->index(row, 0).data().toString()));
    if (widest == 0)
        return 0;
    // Item views keep the focus frame margin plus one pixel free on both sides of a cell's text; a
    // margin of 2 gives 2 * (2 + 1) = 6.
    const int cell =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // A widest line of 200.3 pixels with cell margins of 6 needs 201 + 1 + 6 = 208 for the column.
    // The difference between the designed grid and its designed column is then added to reach the
    // width of the grid.
    return static_cast<int>(std::ceil(widest)) + 1 + cell +
           zoomedTwips(designedAdviceGridWidth, m_zoom) - zoomedTwips(adviceColumnWidth, m_zoom);
}

// Works out the geometry, places the parts, fits the texts and repeats once if the texts needed a
// different height than assumed. Called on resizing, zooming, new advice lines and new summary
// texts.
void InstrumentWindow::relayout()
{
    // m_placing turns away a nested call while parts are being moved, and the null test covers
    // calls made before the trust button has been built.
    if (m_placing || !m_trustButton)
        return;
    m_placing = true;
    m_scroll->setGeometry(rect());
    WindowLayoutNeeds needs;
    needs.adviceWidth = adviceWidthNeeded();
    needs.trustButton = m_trustButton->sizeHint();
    const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    // The texts are fitted to the places a first pass gives; what they grow by moves what lies
    // below them in a second.
    for (int pass = 0; pass < 2; ++pass) {
        // The growth found by the previous layout is the first assumption, so when the texts still
        // fit the same way one pass is enough.
        needs.captionGrowth = m_captionGrowth;
        needs.stopGrowth = m_stopGrowth;
        // The size the viewport would have with no scroll bars; taking the current one would make
        // the result depend on bars left from the last layout.
        QSize available = m_scroll->maximumViewportSize();
        WindowGeometry g = windowGeometry(m_traits, available, m_zoom, needs);
        // A layout larger than the window scrolls: the scroll bars take their room.
        if (g.content.width() > available.width())
            available.rheight() -= bar;
        // The width is tested first because its scroll bar takes height that this test must take
        // into account. With 1000 by 600 available, a bar of 17 and a content of 1100 by 590, the
        // height falls to 583, and 590 no longer fits, so the width falls to 983 as well.
        if (g.content.height() > available.height())
            available.rwidth() -= bar;
        g = windowGeometry(m_traits, available, m_zoom, needs);
        placeParts(g);
        const int captionGrowth = core::fitTogether({m_frame1Caption}).front();
        const int stopGrowth = fitStopFrame(g);
        if (captionGrowth == m_captionGrowth && stopGrowth == m_stopGrowth)
            break;
        m_captionGrowth = captionGrowth;
        m_stopGrowth = stopGrowth;
    }
    // placeParts gives the caption its height without the growth, while the growth in the needs
    // just moves the other parts. The label itself is therefore enlarged here, once the growth is
    // settled.
    m_frame1Caption->resize(m_frame1Caption->width(), m_frame1Caption->height() + m_captionGrowth);
    core::fitTogether({m_label1});
    m_placing = false;
}

// Applies a computed geometry without fitting texts. Coordinates are relative to each part's
// parent, except that the trust page covers the window itself and so does not scroll with the
// content.
void InstrumentWindow::placeParts(const WindowGeometry &g)
{
    // The scroll area does not resize its content, so this size alone decides whether scroll bars
    // appear.
    m_content->resize(g.content);
    m_ssPanel1->setGeometry(g.ssPanel1);
    m_toolbar->setGeometry(g.toolbar);
    m_ssPanel2->setGeometry(g.ssPanel2);
    m_graph->setGeometry(g.graph);
    m_chartNotice->setGeometry(g.chartNotice);
    m_trustButton->setGeometry(g.trustButton);
    // The button overlaps SSPanel2, which is its sibling, and has to lie above it to be seen and
    // clicked.
    m_trustButton->raise();
    m_trustView->setGeometry(rect());

    m_frame1->setGeometry(g.frame1);
    m_frame1Caption->setGeometry(g.frame1Caption);
    m_label1->setGeometry(g.label1);
    m_image1->setGeometry(g.image1);
    m_notice->setGeometry(g.adviceGrid);
    m_adviceGrid->setGeometry(g.adviceGrid);
    // The column takes whatever the grid has beyond its designed width. With a designed column of
    // 200 in a designed grid of 240, a grid of 300 gives 200 + 300 - 240 = 260, and the 40 beside
    // the column remain.
    m_adviceGrid->view()->setColumnWidth(0, zoomedTwips(adviceColumnWidth, m_zoom) +
                                                g.adviceGrid.width() -
                                                zoomedTwips(designedAdviceGridWidth, m_zoom));

    m_frame3d2->setGeometry(g.frame3d2);
    m_frame3d5->setGeometry(g.frame3d5);

    m_ssFrame1->setGeometry(g.ssFrame1);
    m_statGrid->setGeometry(g.statGrid);
}

// Returns by how many pixels the last panel passes the designed bottom of the frame, or 0 while it
// stays within. relayout feeds this back as stopGrowth to enlarge the frames in its next pass.
int InstrumentWindow::fitStopFrame(const WindowGeometry &g)
{
    // The caption and the four lines are two groups, each at one size. Where even the smallest
    // size leaves a line too long, its panel grows to two lines and pushes the ones below it
    // down, into the room the frame has below its last panel, and beyond it the frames grow.
    m_stopCaption->setGeometry(g.stopCaption);
    const int captionGrowth = core::fitTogether({m_stopCaption}).front();
    m_stopCaption->resize(m_stopCaption->width(), m_stopCaption->height() + captionGrowth);
    // The panels start from their designed places, moved down by what the caption grew, and
    // fitStack then adjusts them as one group.
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        m_panels[i]->setGeometry(g.panels[i].translated(0, captionGrowth));
    core::fitStack(QList<core::FittedLabel *>(m_panels.begin(), m_panels.end()));
    // The notice is positioned from the panels' geometry, so it must follow the fitting.
    placeStopNotice();
    // QRect's bottom is the last row inside the rectangle, hence the added one to get the edge. A
    // last row of 119 and an inner bottom of 112 give a growth of 8.
    return std::max(0, m_panels[3]->geometry().bottom() + 1 -
                           zoomedTwips(stopFrameInnerBottom, m_zoom));
}

void InstrumentWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool InstrumentWindow::isTrustPageShown() const
{
    // Asks whether the page would be visible if the window were; a plain visibility test would
    // report it as closed while the window itself is hidden.
    return m_trustView->isVisibleTo(this);
}

// Returns false if the page may not be opened now, and true if it is in the wanted state
// afterwards. The signal is emitted on a real change only.
bool InstrumentWindow::showTrustPage(bool show)
{
    // Closing is allowed even while the window is busy: bindInstrument relies on that when a new
    // selection turns out to have no rows.
    if (show && (!m_selection || m_selection->rows == 0 || m_busy > 0))
        return false;
    if (show == isTrustPageShown())
        return true;
    if (show) {
        // Filled before it is shown, so the figures of an earlier selection do not appear first.
        updateTrustPage();
        m_trustView->setGeometry(rect());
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

// The page's work is put off until it is needed: bindInstrument marks it stale, and the figures
// are worked out when the page is opened or while it is open.
void InstrumentWindow::updateTrustPage()
{
    if (!m_trustStale || !m_selection)
        return;
    core::ScreenPointer::Hourglass hourglass;
    m_trustView->showSelection(*m_selection);
    // Cleared last, so that if showSelection throws the page remains stale and is worked out again
    // the next time.
    m_trustStale = false;
}

// Registers a control for dragging with the right button. The drag itself starts in eventFilter,
// which accepts only controls in this list.
void InstrumentWindow::makeDraggable(QWidget *control)
{
    m_draggable.append(control);
    control->installEventFilter(this);
    // Presses on a toolbar land on its buttons: they drag the toolbar too.
    if (control == m_toolbar)
        for (QToolButton *button : m_toolbar->findChildren<QToolButton *>())
            button->installEventFilter(this);
}

// One filter serves the toolbar buttons, the draggable controls, both grids and the statistics
// viewport. Returning true keeps the event from its widget; whatever is not handled goes on as
// usual.
bool InstrumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_statGrid->view()->viewport())
        fitStatColumns();
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *control = widget;
        // A button is not in the list itself, so its press is passed to the toolbar, provided the
        // toolbar is draggable in this kind of window.
        if (widget && widget->parentWidget() == m_toolbar && m_draggable.contains(m_toolbar))
            control = m_toolbar;
        if (control && m_draggable.contains(control)) {
            m_startDrag(control);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QToolButton *>(watched);
        if (button && button->parentWidget() == m_toolbar &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // A tool button reacts to Space by itself but not to Return or Enter, so those are
            // turned into a click.
            button->click();
            return true;
        }
        for (CaptionedGrid *grid : {m_statGrid, m_adviceGrid})
            if (watched == grid->view() && handleGridKey(grid, key))
                return true;
    }
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The menu key opens the grid's menu at its current cell.
        for (CaptionedGrid *grid : {m_statGrid, m_adviceGrid}) {
            QTableView *view = grid->view();
            if (watched == view && view->contextMenuPolicy() == Qt::CustomContextMenu) {
                // The position is in viewport coordinates, as showGridMenu expects. Returning true
                // then keeps the view from asking for a second menu at a position of its own.
                showGridMenu(grid, view->visualRect(view->currentIndex()).center(), true);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key has been used. Copying works in both grids, while Return charts a
// column in the statistics grid alone and needs a current cell.
bool InstrumentWindow::handleGridKey(CaptionedGrid *grid, QKeyEvent *event)
{
    QTableView *view = grid->view();
    if (event->matches(QKeySequence::Copy)) {
        copyCells(grid, view->currentIndex());
        return true;
    }
    if (grid == m_statGrid && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        view->currentIndex().isValid()) {
        chartColumn(view->currentIndex().column());
        return true;
    }
    return false;
}

// Makes the toolbar agree with the bound instrument. Changing the checked state from code does not
// emit triggered, so this cannot start a selection.
void InstrumentWindow::showCheckedButton()
{
    // Without a bound instrument, 0 is compared with the buttons' ids, so that no button stays
    // down.
    const int id = m_isBound ? instrumentId() : 0;
    for (QAction *action : m_buttons->actions())
        action->setChecked(action->data().toInt() == id);
}

// Brings the window into its state before the first selection: prompt and picture visible, grids
// and stop frame hidden. clearWindow later hides the prompt and the picture, and no step of a
// selection shows them again.
void InstrumentWindow::load()
{
    m_isBound = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    // SSPanel1 fills the window's area (relayout), which as a maximised child is the frame's
    // window area: the main window's height less its menu, toolbar and status bar.
    m_label1->show();
    m_image1->show();
    m_statGrid->hide();
    m_adviceGrid->hide();
    m_frame3d5->hide();
    // These formats hold until showSignalSummary replaces them with those of the selection.
    m_statModel->setNumberFormats(m_traits.laidOutFormats);
    chart().setInt(ChartControl::DrawingState, ChartControl::Cleared);
}

// Selects by position on the toolbar, counted from 1; a position without an instrument returns
// false and changes nothing.
bool InstrumentWindow::pressButton(int button)
{
    const Instrument *instrument = instrumentAt(m_kind, button);
    return instrument && selectInstrument(instrument->id);
}

// Has the results computed from the network file, in contrast to showSelection, which is given
// them.
bool InstrumentWindow::selectInstrument(int id)
{
    return runSelection(id, nullptr);
}

// Shows results already computed, so the network file is not read for them here.
bool InstrumentWindow::showSelection(const InstrumentSelection &selection)
{
    return runSelection(selection.id, &selection);
}

// Runs the steps of a selection in order. False means it was refused because another operation
// runs or the window is unloaded. True means it was carried out, which includes a selection that
// failed with a notice and one during which the window was destroyed.
bool InstrumentWindow::runSelection(int id, const InstrumentSelection *given)
{
    // Events run between the steps can deliver another click on a button; without this test a
    // second selection would start inside the first.
    if (m_busy > 0 || m_unloaded)
        return false;
    // A pumped event may delete the window, after which no member may be touched; the guarded
    // pointer on the stack is what can still be asked.
    QPointer<InstrumentWindow> self(this);
    {
        // The inner block ends the busy state and the hourglass before selectionFinished is
        // emitted, so a receiver may start the next selection straight away.
        Busy busy(this, m_busy);
        core::ScreenPointer::Hourglass hourglass;
        clearWindow();
        if (!self)
            return true;
        try {
            bindInstrument(given ? *given : computeSelection(networkFile(), m_kind, id));
            // With no rows the chart and the summary are skipped, and the notice from
            // bindInstrument remains.
            if (boundSelection().rows > 0) {
                drawNetProfitChart();
                showSignalSummary();
            }
        } catch (const std::exception &e) {
            if (!self)
                return true;
            // fail has already shown its text before throwing, so the exception is used only where
            // no problem is on display yet.
            if (problem().isEmpty())
                showProblem(selectionFailedText(id, QString::fromUtf8(e.what())));
        }
        if (!self)
            return true;
    }
    syncStatGridRow();
    // Emitted after a failed selection too; receivers have to ask problem() to tell the outcomes
    // apart.
    emit selectionFinished(id);
    return true;
}

// Throws when no network file is open. Within runSelection the exception becomes a notice.
netfile::NetworkFile &InstrumentWindow::networkFile() const
{
    if (!m_session.network)
        throw std::runtime_error("the network file is not open");
    return *m_session.network;
}

// The steps that follow bindInstrument use this, so running one of them without a selection gives
// an exception instead of an access to an empty optional.
const InstrumentSelection &InstrumentWindow::boundSelection() const
{
    if (!m_selection)
        throw std::runtime_error("no instrument is bound");
    return *m_selection;
}

// Shows the problem before throwing, so the text is visible even to a caller that does nothing but
// catch the exception.
void InstrumentWindow::fail(const QString &problem)
{
    showProblem(problem);
    throw std::runtime_error(problem.toStdString());
}

// Callers must expect anything to have happened on return, including the deletion of this window,
// and check for it before using a member.
void InstrumentWindow::pumpEvents()
{
    if (m_pumpEvents)
        m_pumpEvents();
}

// Empties the display in two stages, with events run after each so that the change is painted
// before the slow work begins. It counts itself as busy because unload calls it outside
// runSelection.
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
    m_frame1Caption->clear();
    m_stopCaption->clear();
    for (QLabel *panel : m_panels)
        panel->clear();
    // An empty text also hides the notice on the chart.
    showProblem(QString());
    showStopProblem(QString());
    // The chart's picture goes with the captions, so that no caption is ever seen over another
    // instrument's chart; its drawing state is cleared in the next step.
    m_graph->drawing().clear();
    m_graph->viewport()->update();
    pumpEvents();
    if (!self)
        return;
    chart().setInt(ChartControl::DrawingState, ChartControl::Cleared);
    m_adviceGrid->setCaption(QString());
}

// Makes a selection the current one and hands its results to the data sources. The binding and the
// toolbar are set first, so after a failed query the window still stands on the instrument that
// was asked for.
void InstrumentWindow::bindInstrument(const InstrumentSelection &selection)
{
    m_isBound = true;
    m_selection = selection;
    showCheckedButton();
    m_trustStale = true;
    m_trustButton->setEnabled(selection.rows > 0);
    // An open trust page must follow the new selection. It is updated directly because
    // showTrustPage refuses to open anything while the window is busy.
    if (isTrustPageShown()) {
        if (selection.rows > 0)
            updateTrustPage();
        else
            showTrustPage(false);
    }
    const int id = selection.id;
    // After a failed query Data1 receives the query text with no result set, and only then is the
    // failure reported.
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

// Several moves in a row set one timer, so the grid follows just the final position. The timer is
// tied to the window and does not fire after its deletion.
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

// Selects the grid row of Data1's current record and scrolls to it. Nothing happens when the
// record set is closed, empty or standing before its first or after its last record, where no row
// corresponds.
void InstrumentWindow::syncStatGridRow()
{
    const jet::Recordset &rs = m_data1.recordset();
    if (!rs.isOpen() || rs.recordCount() == 0 || rs.eof() || rs.bof())
        return;
    QTableView *view = m_statGrid->view();
    // The column the user was in is kept; a grid without a current cell reports -1, and the first
    // column is taken.
    const QModelIndex current =
        m_statModel->index(static_cast<int>(rs.position()),
                           view->currentIndex().column() < 0 ? 0 : view->currentIndex().column());
    view->setCurrentIndex(current);
    view->scrollTo(current);
}

// A chart that could not be drawn throws and ends the selection's remaining steps. A chart drawn
// with a message is kept, with the message laid over it.
void InstrumentWindow::drawNetProfitChart()
{
    // The namespace is needed: the member function of the same name hides the free one.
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

// Draws the column last recorded in m_chartState, reading the database anew. It does nothing while
// the window is busy or without a network file and a bound selection. As the user asks for it
// directly, a failure is reported in a message box and not in the notice.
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
    // A result that is neither drawn nor explained passes silently.
    if (!result.drawn() && !result.message.isEmpty())
        m_presentMessage(result.title.isEmpty() ? QString::fromLatin1(chartMessageTitle)
                                                : result.title,
                         result.message);
}

// A column outside the grid is ignored, and the one reported before stays the choice for the next
// chart.
void InstrumentWindow::reportColumn(int column)
{
    if (column >= 0 && column < statGridColumnCount)
        m_chartState.reportColumn(StatGridModel::dataField(column));
}

// Writes the signal, the stop levels and the column formats, then reveals the hidden parts in
// stages. It needs a bound selection and throws when the summary could not be worked out.
void InstrumentWindow::showSignalSummary()
{
    Busy busy(this, m_busy);
    QPointer<InstrumentWindow> self(this);
    const InstrumentSelection &selection = boundSelection();
    // Comes before the test of the summary, so Data1 stands on its last row even if the summary
    // then fails.
    m_data1.recordset().moveLast();
    if (!selection.summary)
        throw std::runtime_error(selection.summaryFailure.toStdString());
    const SignalSummary &summary = *selection.summary;

    QPalette colour = m_frame1->palette();
    const QColor signalColour =
        core::designedTextColour(toColor(summary.frame1Colour), colour.color(QPalette::Window));
    // The frame's children inherit this colour, which is how the caption gets it; Label1 and the
    // notice have set their own text colour and keep it. signalColour reads the value back from
    // here.
    colour.setColor(QPalette::WindowText, signalColour);
    colour.setColor(QPalette::Text, signalColour);
    m_frame1->setPalette(colour);
    m_frame1Caption->setText(summary.frame1Caption);
    m_adviceGrid->setCaption(summary.adviceGridCaption);
    m_stopCaption->setText(summary.stopFrameCaption);

    // Every column is first put back to the common width, and the wide one is then set apart from
    // them.
    for (int c = 0; c < statGridColumnCount; ++c)
        m_statModel->setColumnWidth(c, statColumnWidth);
    m_statModel->setNumberFormats(selection.formats);
    m_statModel->setColumnWidth(statWideColumn, statWideColumnWidth);

    // The stop texts must be in their panels before relayout measures them.
    showStopAdvice(selection);
    // The texts are fitted to their places, which may grow for them (the advice column too).
    relayout();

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

// Fills the panels for which there is a text; the others stay empty, as clearWindow left them. A
// selection without a stop reading leaves the whole frame blank.
void InstrumentWindow::showStopAdvice(const InstrumentSelection &selection)
{
    if (!selection.stop)
        return;
    const StopAdviceReading &reading = *selection.stop;
    m_stopQueries.add(QString::fromStdString(reading.query));
    for (int i = 0; i < 4; ++i)
        if (reading.advice.panels[i])
            m_panels[i]->setText(*reading.advice.panels[i]);
    if (!reading.problem.isEmpty()) {
        // When the problem concerns the loss half, the notice starts at the third panel, index 2,
        // and the first two stay readable. Otherwise it starts at index 0 and covers all four.
        const bool lossHalf = reading.advice.problem && reading.advice.problem->lossHalf;
        showStopProblem(reading.problem, lossHalf ? 2 : 0);
    }
}

// Called by the handler in open when the sub-window becomes active; it also ends an hourglass left
// over from elsewhere.
void InstrumentWindow::activate()
{
    chart().setInt(ChartControl::DrawingState, ChartControl::Cleared);
    core::ScreenPointer::setNormal();
}

// Closes the data sources and empties the display, once. A window that was not bound has nothing
// to release.
void InstrumentWindow::unload()
{
    if (m_unloaded)
        return;
    // Set before clearWindow runs pending events, so that runSelection refuses a selection
    // arriving among them and repeated calls return at once.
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

// Sets the notice in the signal panel. An empty text clears the problem altogether, which is why
// the chart's notice goes too; a new problem leaves that one as it is.
void InstrumentWindow::showProblem(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    if (text.isEmpty())
        m_chartNotice->hide();
}

void InstrumentWindow::showStopProblem(const QString &text, int firstUnwrittenPanel)
{
    // Kept as a member because later layouts place the notice again; it must be set before
    // placeStopNotice reads it.
    m_stopNoticePanel = firstUnwrittenPanel;
    m_stopNotice->setText(text);
    // The notice's room is fixed by the panels, so a long text may be cut off; the tool tip gives
    // it whole.
    m_stopNotice->setToolTip(text);
    placeStopNotice();
    m_stopNotice->setVisible(!text.isEmpty());
}

void InstrumentWindow::placeStopNotice()
{
    // The explanation stands where the lines that could not be worked out would be.
    const QRect first = m_panels.at(static_cast<std::size_t>(m_stopNoticePanel))->geometry();
    // Reaches down to the frame's designed bottom, or to the last panel's edge if growth has
    // pushed that further. A first panel at 60, a last row of 118 and an inner bottom of 112 give
    // an edge of 119 and a height of 59.
    const int bottom =
        std::max(m_panels[3]->geometry().bottom() + 1, zoomedTwips(stopFrameInnerBottom, m_zoom));
    m_stopNotice->setGeometry(first.left(), first.top(), first.width(), bottom - first.top());
    m_stopNotice->raise();
}

ChartControl &InstrumentWindow::chart()
{
    return m_graph->control();
}

QString InstrumentWindow::signalCaption() const
{
    return m_frame1Caption->text();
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

// The signal panel's notice takes precedence over the one on the chart.
QString InstrumentWindow::problem() const
{
    if (!m_notice->text().isEmpty())
        return m_notice->text();
    // The chart's notice keeps its old text when hidden, so its state has to be asked as well.
    // isHidden reports the explicit hiding and does not depend on the window being on screen.
    return m_chartNotice->isHidden() ? QString() : m_chartNotice->text();
}

QString InstrumentWindow::stopProblem() const
{
    return m_stopNotice->text();
}

// Opens the menu at a position in the viewport's coordinates. The mouse acts on the cell under the
// pointer, the keyboard on the current cell; charting and exporting are offered for the statistics
// grid alone.
void InstrumentWindow::showGridMenu(CaptionedGrid *grid, const QPoint &pos, bool fromKeyboard)
{
    QTableView *view = grid->view();
    const QModelIndex at = fromKeyboard ? view->currentIndex() : view->indexAt(pos);
    QMenu menu(view);
    QAction *copy = menu.addAction(tr("&Copy"));
    // Here the shortcut is shown beside the entry; in the grid itself the key is handled by
    // handleGridKey.
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(at.isValid() || view->selectionModel()->hasSelection());
    QAction *chart = nullptr;
    QAction *exportCsv = nullptr;
    if (grid == m_statGrid) {
        chart = menu.addAction(tr("C&hart This Column"));
        chart->setEnabled(at.isValid() || view->currentIndex().isValid());
        menu.addSeparator();
        exportCsv = menu.addAction(tr("&Export CSV..."));
        exportCsv->setEnabled(m_selection && m_selection->rows > 0);
    }
    QAction *chosen = menu.exec(view->viewport()->mapToGlobal(pos));
    // Dismissing the menu returns null, and in the advice grid the chart and export actions are
    // null too. The further tests therefore ask for a chosen action first, or a dismissed menu
    // would count as a choice.
    if (chosen == copy)
        copyCells(grid, at);
    else if (chosen && chosen == chart)
        chartColumn(at.isValid() ? at.column() : view->currentIndex().column());
    else if (chosen && chosen == exportCsv)
        exportStatistics();
}

void InstrumentWindow::copyCells(CaptionedGrid *grid, const QModelIndex &fallback)
{
    QApplication::clipboard()->setText(selectedCellsText(grid->view(), fallback));
}

void InstrumentWindow::copyStatisticsRows()
{
    copyCells(m_statGrid, m_statGrid->view()->currentIndex());
}

// The column must be recorded first, since drawColumnChart takes it from m_chartState.
void InstrumentWindow::chartColumn(int column)
{
    reportColumn(column);
    drawColumnChart();
}

// Writes the bound statistics to a file the user chooses. False covers three cases: nothing to
// export, a cancelled dialog and a failed write, of which only the last brings up a message.
bool InstrumentWindow::exportStatistics()
{
    if (!m_selection || m_selection->rows == 0)
        return false;
    const InstrumentSelection &selection = *m_selection;
    QString name =
        selection.displayName.isEmpty() ? QString::number(selection.id) : selection.displayName;
    // A slash in the name would be read as a folder: "A/B" has to become "A-B" before it can serve
    // as a file name.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The dialog starts beside the open network file, or in the session's network folder when no
    // path is known.
    const QString folder =
        m_session.network && !m_session.network->path().empty()
            ? QFileInfo(QString::fromStdString(m_session.network->path())).absolutePath()
            : QString::fromStdString(m_session.networkDir);
    const QString path =
        m_chooseSavePath(tr("Export CSV"), QDir(folder).filePath(name + QStringLiteral(".csv")),
                         tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an existing file as it was.
    QSaveFile file(path);
    std::string csv = statValuesCsvHeading();
    appendStatValuesCsv(csv, selection.stat, selection.id);
    const QByteArray text = QByteArray::fromStdString(csv);
    // The tests run from left to right and stop at the first failure, so a short write is not
    // committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        m_presentMessage(QString::fromLatin1(chartMessageTitle),
                         tr("The statistics could not be written to %1: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

} // namespace korvane::instrument
