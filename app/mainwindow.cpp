#include "app/mainwindow.h"

#include "app/appinfo.h"
#include "app/artwork.h"
#include "app/splashwindow.h"
#include "core/twips.h"
#include "netfile/programdir.h"
#include "netfile/startupdecisions.h"
#include "netfile/widgets/dialognoticepresenter.h"
#include "netfile/widgets/screenpointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace korvane::app {

namespace {

struct ToolbarButton {
    const char *caption;
    const char *toolTip; // null: none
};
const ToolbarButton toolbarButtons[7] = {
    {"Down Load", "Down Load"},
    {"Currency ", "US$-DM US$-JPY GBP-US$  NZD-US$ US$-CHF AUD-US$  "},
    {"Index ", "S&P500  DAX  FTSE100  NZ40  AEX  ALLORD."},
    {"NYSE", "KO - MO - GE - IBM - XON - WMT"},
    {"NASDAQ", "ORCL - COMS - CSCO - WCOM - INTC - MSFT"},
    {"Help", nullptr},
    {"Exit", nullptr},
};

struct MenuEntry {
    const char *controlName;
    const char *caption;
    int instrumentId; // 0: not an instrument entry
};
struct MenuDef {
    const char *controlName;
    const char *caption;
    std::vector<MenuEntry> entries;
};

// Menus from left to right, entries from top to bottom.
const std::vector<MenuDef> &menuDefs()
{
    static const std::vector<MenuDef> defs = {
        {"DownL", "Download", {{"Web", "KORVANE Website", 0}}},
        {"Currencies",
         "Currencies",
         {{"DEM", "US$-DM", 1},
          {"JPY", "US$-JPY", 2},
          {"GBP", "GBP-US$", 3},
          {"NZD", "NZ$-US$", 4},
          {"CHF", "US$-CHF", 12},
          {"AUD", "AU$-US$", 5}}},
        {"Indices",
         "Indices",
         {{"SP500", "S&P 500", 8},
          {"DAX", "DAX 40", 6},
          {"FTSE", "FTSE 100", 7},
          {"AEX", "AEX", 10},
          {"AORD", "ALL Ordinaries", 11},
          {"NZ40", "NZ 40", 9}}},
        {"NYSE",
         "Stocks NYSE",
         {{"mnuKO", "KO", 13},
          {"mnuMO", "MO", 14},
          {"mnuGE", "GE", 15},
          {"mnuIBM", "IBM", 16},
          {"mnuXon", "XON", 17},
          {"mnuWMT", "WMT", 18}}},
        {"Nasdaq",
         "Stocks Nasdaq",
         {{"mnuORCL", "ORCL", 19},
          {"mnuCOMS", "COMS", 20},
          {"mnuCSCO", "CSCO", 21},
          {"mnuWCOM", "WCOM", 22},
          {"mnuINTC", "INTC", 23},
          {"mnuMSFT", "MSFT", 24}}},
        {"Help", "Help", {{"KORHELP", "KORVANE Helpfile Contents", 0}, {"About", "About", 0}}},
    };
    return defs;
}

// A caption shown as it is: '&' would otherwise mark a mnemonic ("S&P 500").
QString literalMenuText(const char *caption)
{
    return QString::fromUtf8(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::string executableFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
}

} // namespace

MainWindow::MainWindow(AppContext context, QWidget *parent)
    : QMainWindow(parent), m_context(std::move(context))
{
    if (!m_context.clock) {
        m_systemClock = std::make_unique<core::Clock>();
        m_context.clock = m_systemClock.get();
    }
    if (!m_context.notices) {
        m_dialogNotices = std::make_unique<netfile::DialogNoticePresenter>(this);
        m_context.notices = m_dialogNotices.get();
    }
    if (!m_context.programEnd) {
        m_defaultEnd = std::make_unique<ProgramEnd>();
        m_context.programEnd = m_defaultEnd.get();
    }
    if (!m_context.eventPump) {
        m_defaultPump = std::make_unique<EventPump>();
        m_context.eventPump = m_defaultPump.get();
    }
    if (!m_context.programLocation)
        m_context.programLocation = executableFolder;
    if (!m_context.openNetworkFile)
        m_context.openNetworkFile = [](const std::string &dir) {
            return netfile::NetworkFile::open(dir);
        };

    setObjectName(QStringLiteral("MAIN"));
    setWindowIcon(windowIcon());
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark)); // application workspace
    setCentralWidget(m_mdiArea);
    buildToolbar();
    buildMenus();
}

MainWindow::~MainWindow() = default;

QString MainWindow::caption()
{
    return QString::fromUtf8(captionPrefix) + QString::fromUtf8(copyrightNotice) +
           QLatin1Char(' ') + QString::fromUtf8(versionMark);
}

void MainWindow::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setFixedHeight(core::twips(870));
    m_toolbar->setIconSize(QSize(28, 28));
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::BottomToolBarArea, m_toolbar);

    const QIcon shared = instrumentsIcon();
    const QIcon icons[7] = {downLoadIcon(), shared, shared, shared, shared, helpIcon(), exitIcon()};
    for (int i = 0; i < 7; ++i) {
        auto *button = new QToolButton(m_toolbar);
        button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        button->setText(QString::fromLatin1(toolbarButtons[i].caption));
        if (toolbarButtons[i].toolTip)
            button->setToolTip(QString::fromLatin1(toolbarButtons[i].toolTip));
        button->setIcon(icons[i]);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(false);
        button->setMinimumWidth(72);
        m_toolbar->addWidget(button);
        m_buttons[i] = button;
        const int index = i + 1;
        connect(button, &QToolButton::clicked, this,
                [this, index] { emit toolbarButtonClicked(index); });
    }
}

void MainWindow::buildMenus()
{
    for (const MenuDef &def : menuDefs()) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(def.caption));
        menu->setObjectName(QString::fromLatin1(def.controlName));
        for (const MenuEntry &entry : def.entries) {
            QAction *action = menu->addAction(literalMenuText(entry.caption));
            const QString name = QString::fromLatin1(entry.controlName);
            action->setObjectName(name);
            const int id = entry.instrumentId;
            connect(action, &QAction::triggered, this, [this, name, id] {
                emit menuEntryTriggered(name);
                if (id != 0)
                    emit instrumentEntryTriggered(id);
            });
        }
    }
}

QToolButton *MainWindow::toolbarButton(int index) const
{
    return index >= 1 && index <= 7 ? m_buttons[index - 1] : nullptr;
}

QMenu *MainWindow::menu(const QString &controlName) const
{
    for (QAction *action : menuBar()->actions())
        if (action->menu() && action->menu()->objectName() == controlName)
            return action->menu();
    return nullptr;
}

QAction *MainWindow::menuEntry(const QString &controlName) const
{
    for (QAction *top : menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *action : menu->actions())
                if (action->objectName() == controlName)
                    return action;
    return nullptr;
}

SplashWindow *MainWindow::showSplash()
{
    if (!m_splash) {
        // Showing Main1 shows the frame too, as a child window's load does.
        if (!isVisible())
            showMaximized();
        m_splash = new SplashWindow(height());
        m_mdiArea->addSubWindow(m_splash);
    }
    m_splash->showMaximized();
    return m_splash;
}

bool MainWindow::load()
{
    // 1. ProgramDir: the program's folder with one trailing separator.
    m_session.programDir = netfile::programDirFrom(m_context.programLocation());
    // 2. and 3. The size of the screen, then maximised.
    if (const QScreen *s = screen())
        resize(s->geometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    // 4. The caption.
    setWindowTitle(caption());
    // 5. and 6.
    if (!openNetworkFile())
        return false;
    return checkNetworkFileAge();
}

bool MainWindow::openNetworkFile()
{
    m_session.networkDir = m_session.programDir;
    showSplash()->setStatusBarVisible(true);
    m_context.eventPump->processPendingEvents();
    netfile::ScreenPointer::setHourglass();
    try {
        m_session.network = m_context.openNetworkFile(m_session.networkDir);
        netfile::NetworkFile &file = *m_session.network;
        const std::vector<std::string> lines = netfile::newTrainingLines(file.idnameSet());
        if (!lines.empty())
            m_context.notices->present(netfile::newTrainingNotice(lines));
        if (netfile::versionNeedsNotice(file.versionSet().field("VerNo")))
            m_context.notices->present(netfile::networkNewNotice());
    } catch (const std::exception &) {
        // Whatever kept the file from opening, the user's remedy is the same: fetch the file.
        m_context.notices->present(netfile::networkNotice());
        m_context.programEnd->end(exitNetworkFileUnusable);
        return false;
    }
    if (m_splash)
        m_splash->setStatusBarVisible(false);
    netfile::ScreenPointer::setNormal();
    return true;
}

bool MainWindow::checkNetworkFileAge()
{
    std::optional<jet::DateTime> newest;
    try {
        newest = netfile::newestStatDate(m_session.network->statSet());
    } catch (const std::exception &) {
        newest.reset(); // an unreadable date counts as none: the file is unusable
    }
    const netfile::AgeCheck check = netfile::checkNetworkFileAge(newest, m_context.clock->today());
    m_session.networkFileAge = check.age;
    if (check.notice)
        m_context.notices->present(*check.notice);
    if (!check.goOn) {
        const bool dateWrong = check.notice && check.notice->kind == netfile::NoticeKind::NetworkNo;
        m_context.programEnd->end(dateWrong ? exitDateIncorrect : exitNetworkFileUnusable);
        return false;
    }
    return true;
}

} // namespace korvane::app
