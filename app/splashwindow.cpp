/*
 * Builds the start-up window once, in the constructor, from fixed positions in twips; later calls
 * adjust only the panel's width, the status bar's visibility and its clock. The body fills the
 * window, the panel lies on the body, and the pictures, labels and status bar are children of the
 * panel, so their positions count from its corner. Showing the status bar also starts the
 * one-second timer behind updateClock(), and hiding it stops the timer.
 */
#include "app/splashwindow.h"

#include "app/appinfo.h"
#include "app/artwork.h"
#include "core/formats.h"
#include "core/twips.h"
#include "core/widgets/layoutfont.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

namespace korvane::app {

namespace {

using core::twipsRect;

inline constexpr char initializingText[] = "Initializing KORVANE please wait ...";
inline constexpr char networkText[] = "Artificial Neural Network";
inline constexpr char makerText[] = "Quantarel  ";

// A label of the splash panel: centred, sized to its text from its left edge, transparent,
// "Small Fonts" 6.75 pt bold in cyan (&H00FFFF00&).
QLabel *makeLabel(const QString &text, int leftTwips, int topTwips, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setFont(core::layoutFont(QStringLiteral("Small Fonts"), 6.75, true));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0xFF));
    label->setPalette(pal);
    label->move(core::twips(leftTwips), core::twips(topTwips));
    // Measured after the font is set; sized earlier, the label would keep the width its text has
    // in the default font.
    label->adjustSize();
    return label;
}

QLabel *makeStatusPanel(QStatusBar *bar, int stretch)
{
    auto *panel = new QLabel(bar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setContentsMargins(4, 1, 4, 1); // room for the sunken edge above and below the text
    bar->addWidget(panel, stretch);
    return panel;
}

} // namespace

// The panel's height is cut to a whole number: a main window of 768 gives 0.79 * 768 = 606.72, so
// the panel is 606 high. It is worked out here once, and a later resize keeps it.
SplashWindow::SplashWindow(int mainWindowHeight, QWidget *parent) : QMdiSubWindow(parent)
{
    setObjectName(QStringLiteral("Main1"));
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint); // no control box
    // Closing destroys the window with its children, so pointers obtained from the accessors must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("KORVANE"));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("Main1Body"));
    body->setStyleSheet(QStringLiteral("#Main1Body { background: #1b2e4a; }"));
    setWidget(body);

    m_panel = new QFrame(body);
    m_panel->setObjectName(QStringLiteral("SSPanel1"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setLineWidth(2);
    m_panel->setStyleSheet(QStringLiteral(
        "#SSPanel1 { border: 2px outset #3d6699; background: qlineargradient(x1:0, y1:0, x2:0, "
        "y2:1, stop:0 #0a1a36, stop:1 #153b69); }"));
    // The panel spans the window's width; its height is 0.79 of the main window's.
    m_panel->setGeometry(0, 0, width(), int(0.79 * mainWindowHeight));

    // Kept in a variable because the picture is drawn to the size of its label, at the screen's
    // pixel ratio. The status bar shares the left edge 600 and the width 6855; the image ends at
    // 1680 + 3975 = 5655, which leaves 105 twips above the bar's top at 5760.
    const QRect imageRect = twipsRect(600, 1680, 6855, 3975);
    m_image = new QLabel(m_panel);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setGeometry(imageRect);
    m_image->setFrameStyle(QFrame::Box | QFrame::Plain); // single border
    m_image->setLineWidth(1);
    m_image->setScaledContents(true);
    m_image->setPixmap(startupPicture(imageRect.size(), devicePixelRatioF()));

    const QRect pictureRect = twipsRect(7560, 3480, 3615, 855);
    m_picture = new QLabel(m_panel);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setGeometry(pictureRect);
    m_picture->setPixmap(wordmarkPicture(pictureRect.size(), devicePixelRatioF()));

    // The labels step down by 240 twips (4680, 4920, 5160), and the inset panel continues the step
    // at 5400.
    m_labels[0] = makeLabel(QString::fromUtf8(copyrightLine), 8040, 4680, m_panel);
    m_labels[1] = makeLabel(QString::fromLatin1(networkText), 8040, 4920, m_panel);
    m_labels[2] = makeLabel(QString::fromLatin1(makerText), 8040, 5160, m_panel);
    for (int i = 0; i < 3; ++i)
        m_labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));

    auto *panel2 = new QFrame(m_panel);
    panel2->setObjectName(QStringLiteral("SSPanel2"));
    panel2->setGeometry(twipsRect(8040, 5400, 2655, 285));
    panel2->setStyleSheet(
        QStringLiteral("#SSPanel2 { border: 2px inset #3d6699; background: #10294d; }"));

    m_statusBar = new QStatusBar(m_panel);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setGeometry(twipsRect(600, 5760, 6855, 375));
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setStyleSheet(QStringLiteral("#StatusBar1 { background: #c0c0c0; }"));
    m_statusPanels[0] = makeStatusPanel(m_statusBar, 3);
    m_statusPanels[1] = makeStatusPanel(m_statusBar, 1);
    m_statusPanels[2] = makeStatusPanel(m_statusBar, 1);
    m_statusPanels[0]->setText(QString::fromLatin1(initializingText));
    m_statusPanels[1]->setAlignment(Qt::AlignCenter);
    m_statusPanels[2]->setAlignment(Qt::AlignCenter);
    m_statusBar->hide();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &SplashWindow::updateClock);
    // Fills in date and time now, since the timer stays stopped until the bar is shown.
    updateClock();
}

// Counts from 0, unlike label(), which counts from 1; an index outside 0 to 2 gives null.
QLabel *SplashWindow::statusPanel(int index) const
{
    return index >= 0 && index < 3 ? m_statusPanels[index] : nullptr;
}

QLabel *SplashWindow::label(int number) const
{
    return number >= 1 && number <= 3 ? m_labels[number - 1] : nullptr;
}

// Only the panel's width follows the body; its height and the places of its children stay. Without
// a body there is nothing to measure, hence the check.
void SplashWindow::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    if (widget())
        m_panel->resize(widget()->width(), m_panel->height());
}

void SplashWindow::setStatusBarVisible(bool visible)
{
    // Refreshed before the bar appears, because the texts stand still while the timer is stopped.
    updateClock();
    m_statusBar->setVisible(visible);
    if (visible)
        m_clockTimer->start();
    else
        m_clockTimer->stop();
}

void SplashWindow::updateClock()
{
    const QLocale locale;
    // Read once, so that date and time belong to the same instant even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // The one short date form of every date on screen.
    m_statusPanels[1]->setText(core::formatShortDate(now.date(), locale));
    m_statusPanels[2]->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

} // namespace korvane::app
