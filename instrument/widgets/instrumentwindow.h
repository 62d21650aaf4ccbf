#pragma once

// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartlogic/chartwindowstate.h"
#include "instrument/data/datasource.h"
#include "instrument/logic/windowgeometry.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/selection/instrumentselection.h"
#endif

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QActionGroup;
class QGroupBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QScrollArea;
class QTableView;
class QToolBar;
class QToolButton;
class QFrame;

namespace korvane::core {
class FittedLabel;
}

namespace korvane::netfile {
struct Session;
}

namespace korvane::instrument {

class AdviceGridModel;
class ChartView;
class CaptionedGrid;
class StatGridModel;
class TrustView;

// One instrument window: Cur, Indx, Nyse1 or Nasdaq1, told apart only by their row of the window
// table. A toolbar button selects an instrument; the window then shows its statistics, chart,
// newest signal, stop levels and advice.
class InstrumentWindow : public QWidget {
    Q_OBJECT
public:
    // Lets pending window events run at the fixed points of a selection.
    using EventPump = std::function<void()>;
    // Starts dragging a control's outline (right button on the draggable controls).
    using DragStarter = std::function<void(QWidget *control)>;
    // Shows a message box with an OK button and no icon; returns when the user has closed it.
    using MessagePresenter = std::function<void(const QString &title, const QString &text)>;
    // Asks for the file to save to, starting at startPath; an empty path when the user declines.
    using SavePathChooser = std::function<QString(const QString &title, const QString &startPath,
                                                  const QString &filter)>;

    // Builds the window and runs its load step. The window takes mainWindowSize until it is
    // given its own (as a maximised child it fills the frame's window area).
    InstrumentWindow(WindowKind kind, netfile::Session &session, const QSize &mainWindowSize,
                     QWidget *parent = nullptr);
    ~InstrumentWindow() override;

    // Creates the window as a maximised child of area without control box, deleted when it
    // closes, at the zoom kept from the last session, and shows it.
    static InstrumentWindow *open(QMdiArea *area, WindowKind kind, netfile::Session &session);

    // The zoom of the whole designed layout, fonts and places together (1 = the designed size).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The View menu's Zoom In, Zoom Out and Actual Size: the next or previous zoom step, or the
    // designed size; each keeps the zoom for the next start.
    void zoomIn();
    void zoomOut();
    void actualSize();
    // The zoom kept in the settings (1 when none is), and keeping one there.
    static double storedZoom();
    static void storeZoom(double zoom);

    WindowKind kind() const { return m_kind; }
    const WindowTraits &traits() const { return m_traits; }

    // SelectInstrument: clears the window, works the selection of id out (computeSelection) and
    // shows it. Returns false, doing nothing, while a selection or a step that lets pending
    // events run is in progress in this window (a press reaching it through the pump).
    bool selectInstrument(int id);
    // The same with a selection already worked out for this window's kind.
    bool showSelection(const InstrumentSelection &selection);
    // Selects the instrument of toolbar button 1..6.
    bool pressButton(int button);

    // The steps of a selection, which the main window's menu entries run one by one. Each step
    // that cannot do its part says why in the window and throws.
    void clearWindow();
    // Binds the grids to the selection's rows; the later steps show the rest of it.
    void bindInstrument(const InstrumentSelection &selection);
    void drawNetProfitChart();
    // The signal summary, the stop-profit / stop-loss lines, and the reveal of the grids, the
    // chart and the stop frame.
    void showSignalSummary();

    void drawColumnChart();
    // The grid's column report: remembers the column's data field for the next column chart.
    void reportColumn(int column);
    // Activation handler: clears the chart and restores the normal pointer.
    void activate();
    // Unload handler (run once, when the window closes): closes the record sets if bound and
    // clears the window.
    void unload();

    bool isBound() const { return m_isBound; }
    // The id of the instrument bound last (0 before the first binding).
    int instrumentId() const { return m_selection ? m_selection->id : 0; }
    // True while a selection or one of its pumping steps runs: toolbar presses are ignored.
    bool isSelecting() const { return m_busy > 0; }
    const ChartWindowState &chartState() const { return m_chartState; }
    ChartControl &chart();
    DataSource &data1() { return m_data1; }
    DataSource &data2() { return m_data2; }
    StatGridModel &statModel() { return *m_statModel; }
    AdviceGridModel &adviceModel() { return *m_adviceModel; }
    CaptionedGrid *statGrid() const { return m_statGrid; }     // TDBGridS1
    CaptionedGrid *adviceGrid() const { return m_adviceGrid; } // TDBGridS2

    QString signalCaption() const; // Frame1's caption
    QColor signalColour() const;   // Frame1's text colour
    QString stopCaption() const;   // Frame3D5's caption
    QString panelText(int panel) const;
    // Why the instrument cannot be shown (no STAT rows, a query that failed), or why the chart
    // lacks its name; empty when all is well.
    QString problem() const;
    // Why the stop levels cannot be worked out; empty when the advisor had what it needed.
    QString stopProblem() const;
    // The advisor's query texts, one per ShowStopAdvice call, oldest first (the last 16).
    const QStringList &stopAdviceQueries() const { return m_stopQueries.texts(); }

    // The trust page: the figures that tell whether the bound instrument's network can still be
    // trusted, in place of the window's own controls until the page is left. Returns false,
    // showing nothing, while no instrument with STAT rows is bound.
    bool showTrustPage(bool show = true);
    bool isTrustPageShown() const;
    TrustView *trustView() const { return m_trustView; }
    QToolButton *trustButton() const { return m_trustButton; }

    void setEventPump(EventPump pump) { m_pumpEvents = std::move(pump); }
    void setDragStarter(DragStarter starter) { m_startDrag = std::move(starter); }
    void setMessagePresenter(MessagePresenter presenter)
    {
        m_presentMessage = std::move(presenter);
    }
    void setSavePathChooser(SavePathChooser chooser) { m_chooseSavePath = std::move(chooser); }

    // The statistics grid's Copy: its selected rows as shown, tab between cells.
    void copyStatisticsRows();
    // The statistics grid's Export CSV...: asks for a file in the network file's folder and
    // writes the bound instrument's rows there in the locale-free form of korvane-report's CSV.
    // Returns false when nothing was written (declined, nothing bound, or the write failed, which
    // it says).
    bool exportStatistics();

signals:
    // A selection has run to its end (whatever it could show).
    void selectionFinished(int id);
    // The trust page was shown or left.
    void trustPageToggled(bool shown);
    void zoomChanged(double zoom);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's parts, each built on its own; relayout() places them all.
    void buildToolbar();
    void buildChart();
    void buildSignalPanel();
    void buildStopFrame();
    void buildStatisticsGrid();
    void buildTrustPage();
    void buildKeyboardPaths();
    void applyZoom();
    void fitStatColumns();
    void relayout();
    void placeParts(const WindowGeometry &g);
    int fitStopFrame(const WindowGeometry &g);
    void placeStopNotice();
    int adviceWidthNeeded() const;
    void showCheckedButton();
    bool handleGridKey(CaptionedGrid *grid, QKeyEvent *event);
    void load();
    void onData1Reposition();
    bool runSelection(int id, const InstrumentSelection *given);
    netfile::NetworkFile &networkFile() const;
    const InstrumentSelection &boundSelection() const;
    void showStopAdvice(const InstrumentSelection &selection);
    [[noreturn]] void fail(const QString &problem);
    void syncStatGridRow();
    void showProblem(const QString &text);
    void showStopProblem(const QString &text, int firstUnwrittenPanel = 0);
    void showGridMenu(CaptionedGrid *grid, const QPoint &pos, bool fromKeyboard = false);
    void copyCells(CaptionedGrid *grid, const QModelIndex &fallback);
    void chartColumn(int column);
    void pumpEvents();
    void makeDraggable(QWidget *control);
    void updateTrustPage();

    WindowKind m_kind;
    const WindowTraits &m_traits;
    netfile::Session &m_session;

    DataSource m_data1;
    DataSource m_data2;
    ChartWindowState m_chartState;
    bool m_isBound = false;
    int m_busy = 0;
    bool m_unloaded = false;
    bool m_gridSyncPending = false;
    QueryHistory m_stopQueries;
    std::optional<InstrumentSelection> m_selection; // the one bound last

    double m_zoom = 1.0;
    int m_captionGrowth = 0; // how much Frame1's caption and the stop frame grew for their texts
    int m_stopGrowth = 0;
    bool m_placing = false;

    QScrollArea *m_scroll = nullptr; // scrolls the layout where the window is smaller than it
    QWidget *m_content = nullptr;
    QFrame *m_ssPanel1 = nullptr;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_buttons = nullptr;
    QFrame *m_ssPanel2 = nullptr;
    ChartView *m_graph = nullptr; // Graph1
    QLabel *m_chartNotice = nullptr;
    QGroupBox *m_frame1 = nullptr;
    core::FittedLabel *m_frame1Caption = nullptr;
    core::FittedLabel *m_label1 = nullptr;
    QLabel *m_image1 = nullptr;
    QLabel *m_notice = nullptr;
    CaptionedGrid *m_adviceGrid = nullptr;
    QFrame *m_frame3d2 = nullptr;
    QGroupBox *m_frame3d5 = nullptr;
    core::FittedLabel *m_stopCaption = nullptr;
    std::array<core::FittedLabel *, 4> m_panels{};
    QLabel *m_stopNotice = nullptr;
    int m_stopNoticePanel = 0; // the first line the stop notice stands for
    QFrame *m_ssFrame1 = nullptr;
    CaptionedGrid *m_statGrid = nullptr;
    StatGridModel *m_statModel = nullptr;
    AdviceGridModel *m_adviceModel = nullptr;
    QList<QWidget *> m_draggable;
    QToolButton *m_trustButton = nullptr;
    TrustView *m_trustView = nullptr;
    bool m_trustStale = true; // the trust page shows an older selection than the bound one

    EventPump m_pumpEvents;
    DragStarter m_startDrag;
    MessagePresenter m_presentMessage;
    SavePathChooser m_chooseSavePath;
};

} // namespace korvane::instrument
