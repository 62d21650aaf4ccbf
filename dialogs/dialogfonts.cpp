/*
 * Turns a point size and a weight into a font with an ordered list of families, from the preferred
 * face to the system's own. The three public functions differ only in that list and the style
 * hint, and share one helper.
 */
#include "dialogs/dialogfonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvane::dialogs {

namespace {

QFont makeFont(QStringList families, QFont::StyleHint hint, double pointSize, bool bold)
{
    // Needs a running QGuiApplication. The system family goes last, so it is tried only after the
    // named ones.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    families.append(font.family());
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

const QStringList sansFamilies = {
    QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
    QStringLiteral("Arial"),         QStringLiteral("Liberation Sans"),
    QStringLiteral("Nimbus Sans"),   QStringLiteral("Helvetica"),
};

} // namespace

QFont sansFont(double pointSize, bool bold)
{
    return makeFont(sansFamilies, QFont::SansSerif, pointSize, bold);
}

QFont serifFont(double pointSize, bool bold)
{
    return makeFont({QStringLiteral("MS Serif"), QStringLiteral("Times New Roman"),
                     QStringLiteral("Liberation Serif"), QStringLiteral("Nimbus Roman"),
                     QStringLiteral("DejaVu Serif")},
                    QFont::Serif, pointSize, bold);
}

QFont smallFont(double pointSize, bool bold)
{
    // A narrow face first (Liberation Sans Narrow, from fonts-liberation), as "Small Fonts" is.
    QStringList families = sansFamilies;
    // Each prepend goes in front of the one before, so the search order is the reverse of these
    // lines: Small Fonts, Arial Narrow, Liberation Sans Narrow, then the sans families.
    families.prepend(QStringLiteral("Liberation Sans Narrow"));
    families.prepend(QStringLiteral("Arial Narrow"));
    families.prepend(QStringLiteral("Small Fonts"));
    return makeFont(families, QFont::SansSerif, pointSize, bold);
}

} // namespace korvane::dialogs
