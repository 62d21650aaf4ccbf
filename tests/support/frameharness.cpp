/*
 * Starts the real main window with test doubles in its context, then lets tests drive it by
 * command names and read back which child windows are open and which buttons are greyed. The
 * constructor completes the start-up before the command layer is attached; the destructor takes
 * the windows down and runs Qt's postponed deletions.
 */
#include "frameharness.h"

#include "app/splashwindow.h"
#include "dialogs/aboutbox.h"
#include "dialogs/downloadwindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <stdexcept>

namespace korvane::testsupport {

// The context points at members of this object, which are declared before main and so outlive the
// window.
FrameHarness::FrameHarness(const std::string &folder, const QDate &today) : clock(today)
{
    app::AppContext context;
    context.clock = &clock;
    context.notices = &notices;
    context.programEnd = &end;
    context.eventPump = &pump;
    context.programLocation = [folder] { return folder; };
    // The file beside the program only, and an installation taken as complete: nothing depends
    // on this machine's data folder or fonts.
    context.userDataFolder = [this] { return userDataFolder; };
    context.checkInstallation = [](const std::string &) { return netfile::InstallationCheck{}; };
    // Nor on this user's settings (the instrument windows' kept zoom).
    QStandardPaths::setTestModeEnabled(true);
    // Built only after test mode is on, so that settings paths are already the test ones when the
    // window is created.
    main = std::make_unique<app::MainWindow>(context);
    if (!main->load())
        throw std::runtime_error("start-up did not complete");
    commands = new app::Commands(*main);
    commands->setHelpOpener([this](const QString &path) { helpOpened << path; });
    commands->setFailurePresenter([this](const QString &text) { failures << text; });
}

// The About box is deleted on its own first; the flush comes last so that it also catches
// deletions posted while the main window goes down.
FrameHarness::~FrameHarness()
{
    delete dialogs::AboutBox::instance();
    main.reset();
    flushDeletes();
}

QToolButton *FrameHarness::button(int i) const
{
    return main->toolbarButton(i);
}

QList<QMdiSubWindow *> FrameHarness::openChildren() const
{
    QList<QMdiSubWindow *> open;
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
        if (sub->isVisible())
            open << sub;
    return open;
}

// The splash window is told by its type, the others by the object name of the widget inside.
QString FrameHarness::openChild() const
{
    const QList<QMdiSubWindow *> open = openChildren();
    if (open.size() != 1)
        return open.isEmpty() ? QString() : QStringLiteral("several");
    if (qobject_cast<app::SplashWindow *>(open.front()))
        return QStringLiteral("Main1");
    return open.front()->widget()->objectName();
}

QString FrameHarness::disabledButtons() const
{
    QString disabled;
    for (int i = 1; i <= 7; ++i)
        if (!button(i)->isEnabled())
            disabled += QString::number(i);
    return disabled;
}

// The "tb" prefix is tested first: "tb3" clicks button 3. A click on a greyed button does nothing,
// as for a user.
void FrameHarness::run(const QString &command)
{
    if (command.startsWith(QLatin1String("tb")))
        button(command.mid(2).toInt())->click();
    else if (command == QLatin1String("ok"))
        pressDownloadOk();
    else
        main->menuEntry(command)->trigger();
}

// True means the button was found and clicked, not that the download succeeded.
bool FrameHarness::pressDownloadOk()
{
    dialogs::DownloadWindow *window = commands->downloadWindow();
    auto *ok = window ? window->findChild<QPushButton *>(QStringLiteral("Command1")) : nullptr;
    if (ok)
        ok->click();
    return ok;
}

bool FrameHarness::pressAboutOk()
{
    dialogs::AboutBox *box = dialogs::AboutBox::instance();
    auto *ok = box ? box->findChild<QPushButton *>(QStringLiteral("Command1")) : nullptr;
    if (ok)
        ok->click();
    // Only tested against null, so it does not matter if the click destroyed the box.
    return ok;
}

// Deferred deletions normally wait for the event loop, which need not run in a test; other queued
// events are left alone.
void FrameHarness::flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace korvane::testsupport
