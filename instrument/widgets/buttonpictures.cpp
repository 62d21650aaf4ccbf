#include "instrument/widgets/buttonpictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace korvane::instrument {

QIcon instrumentButtonIcon(const QString &code, const QColor &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour.darker(130));
    const QRectF box(1, 1, size - 2, size - 2);
    p.setPen(QPen(colour.darker(180), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, size / 6.0, size / 6.0);

    // A small rising line in the lower part: these are trading charts.
    QPainterPath line;
    const double w = size, h = size;
    line.moveTo(w * 0.15, h * 0.88);
    line.lineTo(w * 0.35, h * 0.74);
    line.lineTo(w * 0.52, h * 0.81);
    line.lineTo(w * 0.85, h * 0.60);
    p.setPen(QPen(QColor(255, 255, 255, 200), size / 16.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);

    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(code.size() > 3 ? size * 9 / 32 : size * 11 / 32);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, size * 0.08, size, size * 0.5), Qt::AlignCenter, code);
    p.end();
    return QIcon(pixmap);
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
