#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace korvane::instrument {

// The pictures of the window's own making: a toolbar button's badge with a short code and a
// small rising chart, and the prompt's network picture beside "Chose A Network".
QIcon instrumentButtonIcon(const QString &code, const QColor &colour, int size = 32);
QPixmap networkPicture(int size = 32);

} // namespace korvane::instrument
