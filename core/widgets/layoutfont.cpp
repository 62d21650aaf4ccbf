#include "core/widgets/layoutfont.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvane::core {

QFont layoutFont(const QString &family, qreal pointSize, bool bold)
{
    const bool serif =
        family.contains(QLatin1String("Serif")) && !family.contains(QLatin1String("Sans"));
    QStringList families{family};
    if (serif)
        families << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif")
                 << QStringLiteral("Nimbus Roman") << QStringLiteral("DejaVu Serif");
    else
        families << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Arial")
                 << QStringLiteral("Liberation Sans") << QStringLiteral("Nimbus Sans")
                 << QStringLiteral("Helvetica");
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    families << font.family();
    font.setFamilies(families);
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace korvane::core
