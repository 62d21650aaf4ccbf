/*
 * Drives Qt's application-wide stack of override cursors, pushing the hourglass only when it is
 * not already on top.
 */
#include "core/widgets/screenpointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace korvane::core {

void ScreenPointer::setHourglass()
{
    if (!isHourglass())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void ScreenPointer::setNormal()
{
    // Each restore pops one cursor, so this empties the stack.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool ScreenPointer::isHourglass()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace korvane::core
