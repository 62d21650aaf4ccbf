#pragma once

#include "app/commands.h"
#include "app/mainwindow.h"
#include "core/clock.h"
#include "seamdoubles.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <memory>
#include <string>

class QMdiSubWindow;
class QToolButton;

// The main window after a complete start-up from the KOR.ntw in `folder`, with the command layer
// on it and every side effect observed: notices recorded, the program's end recorded instead of
// done, the help and the failures of toolbar commands recorded instead of shown, the date fixed.
// Nothing modal opens.
namespace korvane::testsupport {

struct FrameHarness {
    explicit FrameHarness(const std::string &folder, const QDate &today = QDate(2026, 12, 5));
    ~FrameHarness();
    FrameHarness(const FrameHarness &) = delete;
    FrameHarness &operator=(const FrameHarness &) = delete;

    RecordingNotices notices;
    ObservedEnd end;
    ObservedPump pump;
    core::FixedClock clock;
    QStringList helpOpened;
    QStringList failures;
    // The user's data folder the program is told of; "" (none) unless a test sets it.
    std::string userDataFolder;
    std::unique_ptr<app::MainWindow> main;
    app::Commands *commands = nullptr;

    QToolButton *button(int i) const;
    QList<QMdiSubWindow *> openChildren() const;
    // "Main1", "DownLoad", "Cur", ..., "" when no child is open, "several" when more are.
    QString openChild() const;
    // The numbers of the greyed toolbar buttons, e.g. "26".
    QString disabledButtons() const;
    // "tb1".."tb7" press a toolbar button, "ok" DownLoad's OK; anything else is a menu entry.
    void run(const QString &command);
    // Press the OK button of the open DownLoad or About box; false when there is none.
    bool pressDownloadOk();
    bool pressAboutOk();
    // Deletes the windows closed so far (Qt deletes them later).
    void flushDeletes();
};

} // namespace korvane::testsupport
