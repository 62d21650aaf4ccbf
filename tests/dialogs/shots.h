#pragma once

#include <QDir>
#include <QWidget>

// Set KORVANE_DIALOGS_SHOTS to a folder to have the tests save what the user would see.
inline void saveShot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVANE_DIALOGS_SHOTS");
    if (!folder.isEmpty())
        widget->grab().save(QDir(folder).filePath(name + QLatin1String(".png")));
}
