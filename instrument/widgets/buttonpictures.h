#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

namespace korvane::instrument {

// A short code for a button picture from a menu entry's caption: "US$-JPY" gives "JPY",
// "S&P 500" gives "S&P", "ORCL" stays.
QString buttonCode(const QString &menuCaption);

// Where a badge of size (device-independent pixels) draws its code, and in what font: the largest
// bold face up to half the badge's height at which the code keeps a margin from every side.
struct BadgeText {
    QFont font;
    QRectF box; // the code's ink, centred in the badge's upper part
};
BadgeText badgeText(const QString &code, const QSize &size);

// The pictures of the window's own making: a toolbar button's badge with a short code and a
// small rising chart (drawn for the screen's pixel ratios, so that it stays sharp when scaled),
// and the prompt's network picture beside "Chose A Network".
QIcon instrumentButtonIcon(const QString &code, const QColor &colour, const QSize &size);
QPixmap networkPicture(int size = 32);

} // namespace korvane::instrument
