#include "netfile/widgets/legacyfont.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvane::netfile {

QFont legacyFont(const QString &family, qreal pointSize, bool bold)
{
    const bool serif =
        family.contains(QLatin1String("Serif")) && !family.contains(QLatin1String("Sans"));
    QStringList families{family};
    // "Small Fonts" is narrow: a narrow face stands in first (Liberation Sans Narrow comes with
    // fonts-liberation, which the package depends on).
    if (family == QLatin1String("Small Fonts"))
        families << QStringLiteral("Arial Narrow") << QStringLiteral("Liberation Sans Narrow");
    if (serif)
        families << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif")
                 << QStringLiteral("Nimbus Roman");
    else
        families << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Arial")
                 << QStringLiteral("Liberation Sans") << QStringLiteral("Nimbus Sans");
    families << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();

    QFont font;
    font.setFamilies(families);
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace korvane::netfile
