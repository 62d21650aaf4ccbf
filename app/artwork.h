#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace korvane::app {

// The program's own pictures, drawn in code so that they scale with the screen.

// Toolbar pictures: Down Load, the instrument groups (buttons 2 to 5 share it), Help, Exit.
QIcon downLoadIcon();
QIcon instrumentsIcon();
QIcon helpIcon();
QIcon exitIcon();
QIcon windowIcon();

// The splash window's large picture (Image1): a small neural network over a rising profit line.
QPixmap startupPicture(const QSize &size, qreal devicePixelRatio = 1.0);
// Its smaller picture (Picture1): the program's name as a wordmark.
QPixmap wordmarkPicture(const QSize &size, qreal devicePixelRatio = 1.0);

} // namespace korvane::app
