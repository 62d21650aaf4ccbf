/*
 * Paints the toolbar icons, the window icon and the two splash pictures with QPainter, loading no
 * image files. Each icon has a draw function that works on a square given to it; iconFrom calls it
 * once per pixel size and gathers the results in one QIcon. The splash pictures start from
 * canvas(), a transparent pixmap set up for the screen's pixel ratio, and are painted back to
 * front, so the order of the drawing steps decides what covers what. Nothing is kept between
 * calls, and the application object has to exist first, because QPixmap needs it.
 */
#include "app/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>

namespace korvane::app {

namespace {

const QColor deepBlue(0x0B, 0x1E, 0x3F);
const QColor midBlue(0x1C, 0x4E, 0x8A);
const QColor cyan(0x00, 0xE5, 0xFF);
const QColor green(0x2E, 0xC2, 0x6B);

// The size is in logical units and the buffer in device pixels: 400 x 300 at ratio 2 gives 800 x
// 600 pixels, while painting still uses coordinates up to 400 x 300.
QPixmap canvas(const QSize &size, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, and what a picture leaves unpainted, such as the
    // outside of rounded corners, has to show through.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Draws the picture afresh for each size instead of scaling one pixmap, so that the small sizes
// keep their own antialiased edges.
QIcon iconFrom(void (*draw)(QPainter &, const QRectF &))
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QRectF(0, 0, side, side));
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Shapes are placed from (0, 0) by fractions of the width, so r has to be a square at the origin,
// as iconFrom passes it. At side 32 the pen is 2.88 wide and the tray runs from 4.48 to 27.52.
void drawDownLoad(QPainter &p, const QRectF &r)
{
    const qreal s = r.width();
    // A tray with an arrow dropping into it.
    QPen pen(midBlue, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath tray;
    tray.moveTo(s * 0.14, s * 0.62);
    tray.lineTo(s * 0.14, s * 0.86);
    tray.lineTo(s * 0.86, s * 0.86);
    tray.lineTo(s * 0.86, s * 0.62);
    p.drawPath(tray);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    QPainterPath arrow;
    arrow.moveTo(s * 0.40, s * 0.10);
    arrow.lineTo(s * 0.60, s * 0.10);
    arrow.lineTo(s * 0.60, s * 0.42);
    arrow.lineTo(s * 0.76, s * 0.42);
    arrow.lineTo(s * 0.50, s * 0.72);
    arrow.lineTo(s * 0.24, s * 0.42);
    arrow.lineTo(s * 0.40, s * 0.42);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void drawInstruments(QPainter &p, const QRectF &r)
{
    const qreal s = r.width();
    // Three bars and a rising line: a market chart.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9F, 0xB8, 0xD8));
    // The three bars share one foot at 0.86 of the side (0.56 + 0.30, 0.40 + 0.46, 0.24 + 0.62),
    // so a bar's top and height have to change together.
    p.drawRect(QRectF(s * 0.14, s * 0.56, s * 0.16, s * 0.30));
    p.drawRect(QRectF(s * 0.42, s * 0.40, s * 0.16, s * 0.46));
    p.drawRect(QRectF(s * 0.70, s * 0.24, s * 0.16, s * 0.62));
    QPen pen(QColor(0xD0, 0x20, 0x20), s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // With a brush still set, the open line would be filled between itself and its chord in the
    // bars' colour.
    p.setBrush(Qt::NoBrush);
    QPainterPath line;
    line.moveTo(s * 0.10, s * 0.50);
    line.lineTo(s * 0.36, s * 0.36);
    line.lineTo(s * 0.56, s * 0.44);
    line.lineTo(s * 0.90, s * 0.12);
    p.drawPath(line);
    p.setPen(QPen(deepBlue, s * 0.05));
    p.drawLine(QPointF(s * 0.08, s * 0.88), QPointF(s * 0.92, s * 0.88));
}

void drawHelp(QPainter &p, const QRectF &r)
{
    const qreal s = r.width();
    QRadialGradient fill(QPointF(s * 0.4, s * 0.35), s * 0.55);
    fill.setColorAt(0, QColor(0x6F, 0xA8, 0xE8));
    fill.setColorAt(1, midBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(r.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08));
    QFont font;
    font.setBold(true);
    font.setPixelSize(int(s * 0.62));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
}

void drawExit(QPainter &p, const QRectF &r)
{
    const qreal s = r.width();
    // An open door with an arrow leaving it.
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x1A), s * 0.06));
    p.setBrush(QColor(0xC8, 0x8A, 0x4A));
    p.drawRect(QRectF(s * 0.16, s * 0.10, s * 0.40, s * 0.80));
    p.setBrush(QColor(0x5A, 0x3A, 0x1A));
    p.drawEllipse(QPointF(s * 0.46, s * 0.52), s * 0.035, s * 0.035);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    QPainterPath arrow;
    // The shaft begins at 0.50, inside the door that ends at 0.56, and is drawn after it, so the
    // arrow seems to come out. Its corners mirror about 0.52.
    arrow.moveTo(s * 0.50, s * 0.44);
    arrow.lineTo(s * 0.70, s * 0.44);
    arrow.lineTo(s * 0.70, s * 0.32);
    arrow.lineTo(s * 0.94, s * 0.52);
    arrow.lineTo(s * 0.70, s * 0.72);
    arrow.lineTo(s * 0.70, s * 0.60);
    arrow.lineTo(s * 0.50, s * 0.60);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void drawWindowIcon(QPainter &p, const QRectF &r)
{
    const qreal s = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(deepBlue);
    p.drawRoundedRect(r, s * 0.18, s * 0.18);
    const std::array<QPointF, 3> in{QPointF(s * 0.25, s * 0.28), QPointF(s * 0.25, s * 0.5),
                                    QPointF(s * 0.25, s * 0.72)};
    const QPointF out(s * 0.75, s * 0.5);
    // The lines come first, so that the dots drawn after them cover their ends.
    p.setPen(QPen(cyan, s * 0.05));
    for (const QPointF &a : in)
        p.drawLine(a, out);
    p.setPen(Qt::NoPen);
    p.setBrush(cyan);
    for (const QPointF &a : in)
        p.drawEllipse(a, s * 0.08, s * 0.08);
    p.setBrush(green);
    p.drawEllipse(out, s * 0.11, s * 0.11);
}

} // namespace

QIcon downLoadIcon()
{
    return iconFrom(drawDownLoad);
}
QIcon instrumentsIcon()
{
    return iconFrom(drawInstruments);
}
QIcon helpIcon()
{
    return iconFrom(drawHelp);
}
QIcon exitIcon()
{
    return iconFrom(drawExit);
}
QIcon windowIcon()
{
    return iconFrom(drawWindowIcon);
}

QPixmap startupPicture(const QSize &size, qreal ratio)
{
    QPixmap pixmap = canvas(size, ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x06, 0x12, 0x2B));
    sky.setColorAt(1, QColor(0x14, 0x3A, 0x6B));
    p.fillRect(QRectF(0, 0, w, h), sky);

    // A faint grid, as on a chart.
    p.setPen(QPen(QColor(0x2A, 0x55, 0x8C, 110), 1));
    for (int i = 1; i < 8; ++i)
        p.drawLine(QPointF(w * i / 8, 0), QPointF(w * i / 8, h));
    for (int i = 1; i < 5; ++i)
        p.drawLine(QPointF(0, h * i / 5), QPointF(w, h * i / 5));

    // A rising profit line with a soft area beneath it.
    QPainterPath curve;
    const int steps = 60;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        // y grows downwards, so the base line climbs from 0.86 h at the left to 0.31 h at the
        // right. The two sines add at most 0.095 h either way, which keeps the curve between 0.215
        // h and 0.955 h.
        const qreal y =
            h * (0.86 - 0.55 * t) + h * 0.06 * std::sin(t * 17.0) + h * 0.035 * std::sin(t * 41.0);
        if (i == 0)
            curve.moveTo(0, y);
        else
            curve.lineTo(w * t, y);
    }
    // The closed shape is a copy: the curve itself stays open, because it is stroked later and
    // must not get an edge along the bottom.
    QPainterPath area = curve;
    area.lineTo(w, h);
    area.lineTo(0, h);
    area.closeSubpath();
    QLinearGradient areaFill(0, 0, 0, h);
    areaFill.setColorAt(0, QColor(0x2E, 0xC2, 0x6B, 90));
    areaFill.setColorAt(1, QColor(0x2E, 0xC2, 0x6B, 0));
    p.fillPath(area, areaFill);
    p.setPen(QPen(green, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);

    // The network: four inputs, five hidden units, two outputs (buy, sell).
    const std::array<int, 3> layers{4, 5, 2};
    std::array<std::vector<QPointF>, 3> nodes;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const qreal x = w * (0.18 + 0.32 * static_cast<qreal>(l));
        // Centres each layer on half the height; dividing by 2.0 keeps the half steps of an even
        // count. Five units lie from 0.16 h to 0.84 h, two at 0.415 h and 0.585 h.
        for (int n = 0; n < layers[l]; ++n)
            nodes[l].push_back(QPointF(x, h * (0.5 + (n - (layers[l] - 1) / 2.0) * 0.17)));
    }
    for (std::size_t l = 0; l + 1 < layers.size(); ++l)
        for (const QPointF &a : nodes[l])
            for (const QPointF &b : nodes[l + 1]) {
                QLinearGradient link(a, b);
                link.setColorAt(0, QColor(0x00, 0xE5, 0xFF, 150));
                link.setColorAt(1, QColor(0x7F, 0xF2, 0xFF, 70));
                p.setPen(QPen(QBrush(link), 1.3));
                p.drawLine(a, b);
            }
    const qreal radius = std::min(w, h) * 0.045;
    for (std::size_t l = 0; l < layers.size(); ++l)
        for (const QPointF &c : nodes[l]) {
            QRadialGradient glow(c, radius * 2.6);
            glow.setColorAt(0, QColor(0x00, 0xE5, 0xFF, 120));
            glow.setColorAt(1, QColor(0x00, 0xE5, 0xFF, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, radius * 2.6, radius * 2.6);
            QRadialGradient body(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.2);
            const QColor core = l == 2 ? green : cyan;
            body.setColorAt(0, Qt::white);
            body.setColorAt(1, core);
            p.setBrush(body);
            p.setPen(QPen(QColor(0x06, 0x12, 0x2B), 1));
            p.drawEllipse(c, radius, radius);
        }
    // Output labels.
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(9, int(h * 0.05)));
    p.setFont(font);
    p.setPen(QColor(0x7F, 0xF2, 0xFF));
    const QPointF buy = nodes[2][0], sell = nodes[2][1];
    p.drawText(QPointF(buy.x() + radius * 1.8, buy.y() + font.pixelSize() / 3.0),
               QStringLiteral("BUY"));
    p.drawText(QPointF(sell.x() + radius * 1.8, sell.y() + font.pixelSize() / 3.0),
               QStringLiteral("SELL"));
    return pixmap;
}

QPixmap wordmarkPicture(const QSize &size, qreal ratio)
{
    QPixmap pixmap = canvas(size, ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    QLinearGradient back(r.topLeft(), r.bottomLeft());
    back.setColorAt(0, QColor(0x12, 0x33, 0x60));
    back.setColorAt(1, QColor(0x06, 0x12, 0x2B));
    p.setPen(QPen(QColor(0x00, 0xE5, 0xFF, 160), 1));
    p.setBrush(back);
    // The half-unit inset keeps the whole width of the one-unit border inside the picture.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    QFont font;
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 118);
    font.setPixelSize(int(r.height() * 0.52));
    // The name becomes a path rather than drawn text, so that its real bounds can be measured,
    // fitted and filled with a gradient.
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("KORVANE"));
    const QRectF box = text.boundingRect();
    // Only ever shrinks: a name 240 wide in a picture 200 wide gets 168 / 240 = 0.7, a narrower
    // one keeps its size.
    const qreal scale = std::min(1.0, r.width() * 0.84 / box.width());
    // A point is scaled first and then moved, although the calls stand the other way round. With
    // the text's centre at 120, scale 0.7 and the picture's centre at 100, the shift is 16, and
    // 120 * 0.7 + 16 = 100.
    QTransform t;
    t.translate(r.center().x() - box.center().x() * scale,
                r.center().y() - box.center().y() * scale);
    t.scale(scale, scale);
    const QPainterPath placed = t.map(text);
    QLinearGradient ink(placed.boundingRect().topLeft(), placed.boundingRect().bottomLeft());
    ink.setColorAt(0, QColor(0xB8, 0xF8, 0xFF));
    ink.setColorAt(1, cyan);
    p.setPen(Qt::NoPen);
    p.fillPath(placed, ink);
    return pixmap;
}

} // namespace korvane::app
