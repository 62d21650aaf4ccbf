/*
 * Gathers what the viewer lacks into one InstallationCheck that is handed from check to check, so
 * problems add up in the order of the calls: reader program, help file, fonts.
 */
#include "app/installationcheck.h"

#include "core/installpaths.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvane::app {

void checkFonts(netfile::InstallationCheck &check)
{
    const QStringList families = QFontDatabase::families();
    // The whole family name must match, so an installed "Liberation Sans Narrow" does not stand in
    // for "Liberation Sans".
    for (const char *family : requiredFontFamilies)
        if (!families.contains(QString::fromLatin1(family), Qt::CaseInsensitive))
            check.add(std::string("the font \"") + family + "\"" + core::isMissing, false);
}

netfile::InstallationCheck checkInstallation(const std::string &programDir)
{
    netfile::InstallationCheck check;
    netfile::checkReaderProgram(check);
    netfile::checkHelpFile(check, programDir);
    checkFonts(check);
    return check;
}

} // namespace korvane::app
