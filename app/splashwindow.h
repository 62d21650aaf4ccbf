#pragma once

#include <QMdiSubWindow>

class QFrame;
class QLabel;
class QStatusBar;
class QTimer;

namespace korvane::app {

// Main1: the start-up child window. A navy 3-D panel (SSPanel1) across the top 79% of the main
// window holds the two pictures, three cyan labels and the status bar StatusBar1, which is shown
// only while the network file is being opened. No control box; maximised when it loads.
class SplashWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    // mainWindowHeight: the main window's height when Main1 loads; SSPanel1 takes 0.79 of it.
    explicit SplashWindow(int mainWindowHeight, QWidget *parent = nullptr);

    QFrame *panel() const { return m_panel; }
    QStatusBar *statusBar() const { return m_statusBar; }
    QLabel *statusPanel(int index) const; // 0: the text, 1: the date, 2: the time
    QLabel *label(int number) const;      // Label1 to Label3
    QLabel *image() const { return m_image; }
    QLabel *picture() const { return m_picture; }

    void setStatusBarVisible(bool visible);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateClock();

    QFrame *m_panel = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_labels[3] = {};
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_statusPanels[3] = {};
    QTimer *m_clockTimer = nullptr;
};

} // namespace korvane::app
