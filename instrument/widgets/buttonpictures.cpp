/*
 * Draws toolbar badges and a small network picture in code, with no image files. For a badge, a
 * menu caption is first shortened to a code of at most four characters; the icon function then
 * paints that code at several pixel ratios. Painting and text fitting share one layout
 * calculation, so the code is placed by the same measurements that chose its font.
 */
#include "instrument/widgets/buttonpictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace korvane::instrument {

namespace {

// The code's margin from the badge's sides, and the part of its height the code may take.
constexpr qreal marginShare = 0.075;
constexpr qreal textHeightShare = 0.5;
constexpr qreal minimumMargin = 2.0;

QFont badgeFont(qreal pixelSize)
{
    // A narrow face where there is one: four letters in a small badge.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // QFont rejects pixel sizes of zero or less, hence the floor of 1; fractions are cut off.
    font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
    return font;
}

void paintBadge(QPainter &p, const QString &code, const QColor &colour, const QSizeF &size)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour.darker(130));
    // Insetting by half a unit keeps the one-unit outline wholly inside the badge instead of
    // clipping its outer half.
    const QRectF box(0.5, 0.5, size.width() - 1, size.height() - 1);
    const qreal radius = std::min(size.width(), size.height()) / 6.0;
    p.setPen(QPen(colour.darker(180), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);

    // A small rising line in the lower part: these are trading charts.
    QPainterPath line;
    const qreal w = size.width(), h = size.height();
    line.moveTo(w * 0.15, h * 0.9);
    line.lineTo(w * 0.38, h * 0.76);
    line.lineTo(w * 0.55, h * 0.83);
    line.lineTo(w * 0.85, h * 0.66);
    p.setPen(
        QPen(QColor(255, 255, 255, 170), std::max(1.0, h / 18.0), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);

    const BadgeText text = badgeText(code, size.toSize());
    p.setFont(text.font);
    p.setPen(Qt::white);
    const QRectF ink = QFontMetricsF(text.font).tightBoundingRect(code);
    // The ink rectangle is relative to the text's origin on the baseline, so its top is usually
    // negative. Subtracting it turns the box's corner into that origin: with a box top of 4 and an
    // ink top of -12, the baseline lies at 16.
    p.drawText(text.box.topLeft() - ink.topLeft(), code);
}

} // namespace

QString buttonCode(const QString &menuCaption)
{
    QString text = menuCaption;
    // "US$" has to go before the lone "$", or "US$-JPY" would become "US-JPY" and yield "US". As
    // it is, "-JPY" remains and its empty first part is skipped. A caption with nothing left, such
    // as "US$", falls back to its own first four characters.
    text.remove(QStringLiteral("US$"));
    text.remove(QLatin1Char('$'));
    const QStringList parts =
        text.split(QRegularExpression(QStringLiteral("[- ]")), Qt::SkipEmptyParts);
    return parts.isEmpty() ? menuCaption.left(4) : parts.first().left(4);
}

BadgeText badgeText(const QString &code, const QSize &size)
{
    const qreal w = size.width(), h = size.height();
    const qreal margin = std::max(minimumMargin, h * marginShare);
    const QSizeF room(w - 2 * margin, h * textHeightShare);
    // The largest pixel size whose ink fits the room; fonts grow in whole pixels.
    QFont font = badgeFont(1);
    QRectF ink;
    // Searches downwards, so the first fit is the largest. The start is above the room's height
    // because capitals fill only part of a font's pixel size. A 32 by 32 badge has a margin of 2.4
    // and a room of 27.2 by 16, so the search starts at 25. If nothing fits, the one-pixel font is
    // kept.
    for (int pixels = static_cast<int>(room.height() * 1.6); pixels >= 1; --pixels) {
        font = badgeFont(pixels);
        ink = QFontMetricsF(font).tightBoundingRect(code);
        if (ink.width() <= room.width() && ink.height() <= room.height())
            break;
    }
    const QPointF centre(w / 2, margin + room.height() / 2);
    return {font, QRectF(centre.x() - ink.width() / 2, centre.y() - ink.height() / 2, ink.width(),
                         ink.height())};
}

QIcon instrumentButtonIcon(const QString &code, const QColor &colour, const QSize &size)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
        QPixmap pixmap(size * ratio);
        // With the ratio set before painting, the painter works in device-independent units: at
        // 1.5 a 32 by 32 badge has 48 by 48 pixels but is still laid out as 32 by 32.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paintBadge(p, code, colour, QSizeF(size));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap networkPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // Three layers of a small neural network: 3 inputs, 4 hidden nodes, 1 output.
    const std::array<QPointF, 3> in = {QPointF(s * 0.14, s * 0.22), QPointF(s * 0.14, s * 0.5),
                                       QPointF(s * 0.14, s * 0.78)};
    const std::array<QPointF, 4> hidden = {QPointF(s * 0.5, s * 0.14), QPointF(s * 0.5, s * 0.38),
                                           QPointF(s * 0.5, s * 0.62), QPointF(s * 0.5, s * 0.86)};
    const QPointF out(s * 0.86, s * 0.5);
    p.setPen(QPen(QColor(0, 0, 128, 150), 1));
    // The connections are drawn before the nodes, so that the discs cover the line ends.
    for (const QPointF &a : in)
        for (const QPointF &b : hidden)
            p.drawLine(a, b);
    for (const QPointF &b : hidden)
        p.drawLine(b, out);
    const double r = s * 0.08;
    p.setPen(QPen(QColor(0, 0, 96), 1));
    p.setBrush(QColor(0, 0, 255));
    for (const QPointF &a : in)
        p.drawEllipse(a, r, r);
    p.setBrush(QColor(0, 160, 0));
    for (const QPointF &b : hidden)
        p.drawEllipse(b, r, r);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(out, r * 1.2, r * 1.2);
    p.end();
    return pixmap;
}

} // namespace korvane::instrument
