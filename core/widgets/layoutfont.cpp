/*
 * Builds a font whose family list starts with the named face and falls back, in order, through
 * substitutes to the system's general font.
 */
#include "core/widgets/layoutfont.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvane::core {

QFont layoutFont(const QString &family, qreal pointSize, bool bold)
{
    // "MS Sans Serif" contains "Serif" too, so "Sans" has to rule it out. "Small Fonts" contains
    // neither and counts as sans serif.
    const bool serif =
        family.contains(QLatin1String("Serif")) && !family.contains(QLatin1String("Sans"));
    QStringList families{family};
    // "Small Fonts" is narrow: a narrow face stands in first (Liberation Sans Narrow comes with
    // fonts-liberation, which the package depends on).
    if (family == QLatin1String("Small Fonts"))
        families << QStringLiteral("Arial Narrow") << QStringLiteral("Liberation Sans Narrow");
    if (serif)
        families << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif")
                 << QStringLiteral("Nimbus Roman") << QStringLiteral("DejaVu Serif");
    else
        families << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Arial")
                 << QStringLiteral("Liberation Sans") << QStringLiteral("Nimbus Sans")
                 << QStringLiteral("Helvetica");
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Read before setFamilies() replaces it, and added last so that the substitutes are tried
    // first.
    families << font.family();
    font.setFamilies(families);
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace korvane::core
