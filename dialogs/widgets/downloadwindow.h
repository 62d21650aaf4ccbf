#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QUrl;

namespace korvane::core {
class FittedLabel;
}

namespace korvane::dialogs {

// `DownLoad`: how to fetch a newer KOR.ntw from the vendor's web site. A child window of the main
// frame: create it with createIn(), which wraps it in a fixed, buttonless tool-style subwindow.
//
// Signals, for the frame's wiring:
// - closed(): the window has been closed, whatever closed it (its OK, or the frame closing the
//   subwindow). Emitted once. The frame enables its toolbar button 1 again.
// - okPressed(): OK was pressed. Emitted after the window has closed (and after closed()); the
//   frame shows the splash `Main1` again. The object is deleted later, once control returns to
//   the event loop.
class DownloadWindow : public QWidget {
    Q_OBJECT

public:
    // Opens links in the user's browser; tests replace it.
    using LinkOpener = std::function<void(const QUrl &)>;

    explicit DownloadWindow(const QString &fullAddress, QWidget *parent = nullptr);

    // Creates the window as a subwindow of area (deleted on close), places it at the upper third
    // of the area, shows it and restores the normal pointer. Uses the configured vendor address
    // unless one is given.
    static DownloadWindow *createIn(QMdiArea *area, const QString &fullAddress = {});

    // The subwindow that holds this window, or null when shown on its own.
    QMdiSubWindow *subWindow() const;

    // Replaces the link opener for the whole program; returns the previous one.
    static LinkOpener setLinkOpener(LinkOpener opener);

signals:
    void okPressed();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void pressOk();
    void openLink(const QString &link);

    core::FittedLabel *m_titleLine = nullptr;
    std::array<core::FittedLabel *, 4> m_stepLines{};
    QPushButton *m_okButton = nullptr;
    bool m_closedEmitted = false;
};

} // namespace korvane::dialogs
