/*
 * Shrinks the texts of several labels by one common scale and paints each label in the broken
 * lines that result. fitTogether() collects a FitItem from each label, lets fitGroup() choose
 * scale, lines and growth, and hands lines and scale back through setFitted(); fitStack() also
 * turns the growth into new geometry. Set the designed font before fitting, since measuring and
 * scaling both start from it.
 */
#include "core/widgets/fittedlabel.h"

#include <QFontMetricsF>
#include <QPainter>

namespace korvane::core {

FittedLabel::FittedLabel(QWidget *parent) : QLabel(parent)
{
    // Without this, Qt guesses the format from the text and may take "<" for markup.
    setTextFormat(Qt::PlainText);
}

FittedLabel::FittedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

void FittedLabel::setDesignedFont(const QFont &font)
{
    m_designedFont = font;
    setFont(font);
    // The old lines were broken for the former font; with none, the label paints as an ordinary
    // one until it is fitted again.
    m_lines.clear();
}

int FittedLabel::padding() const
{
    // As a label keeps its text off the aligned edge; centred text keeps a pixel off both.
    if (alignment() & Qt::AlignHCenter)
        return 1;
    if (indent() >= 0)
        return indent();
    // Measured in the designed font, so that the room for text does not change when fitting scales
    // the label's own font.
    return frameWidth() > 0 ? QFontMetrics(m_designedFont).horizontalAdvance(QLatin1Char('x')) / 2
                            : 0;
}

QSizeF FittedLabel::textRoom() const
{
    const QRect inner = contentsRect();
    return QSizeF(inner.width() - 2 * padding(), inner.height());
}

FitItem FittedLabel::fitItem() const
{
    const bool rich = textFormat() == Qt::RichText && !m_fitText.isNull();
    return {rich ? m_fitText : text(), m_designedFont, textRoom(), m_maxLines};
}

void FittedLabel::setFitted(const QStringList &lines, qreal scale)
{
    setFont(scaledFont(m_designedFont, scale));
    m_lines = lines;
    // Changes of text are not intercepted; comparing this copy with text() later shows whether the
    // lines are out of date.
    m_linesText = text();
    update();
}

QStringList FittedLabel::fittedLines() const
{
    return m_linesText == text() ? m_lines : QStringList();
}

void FittedLabel::paintEvent(QPaintEvent *event)
{
    if (m_linesText != text() || m_lines.isEmpty() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QFontMetricsF metrics(font());
    const qreal spacing = metrics.lineSpacing();
    const QRectF inner = QRectF(contentsRect()).adjusted(padding(), 0, -padding(), 0);
    const qreal block = spacing * static_cast<qreal>(m_lines.size());
    qreal top = inner.top();
    if (alignment() & Qt::AlignVCenter)
        top += (inner.height() - block) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += inner.height() - block;
    const int horizontal = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString &line : m_lines) {
        painter.drawText(QRectF(inner.left(), top, inner.width(), spacing),
                         horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += spacing;
    }
}

std::vector<int> fitTogether(const QList<FittedLabel *> &labels)
{
    std::vector<FitItem> items;
    items.reserve(static_cast<std::size_t>(labels.size()));
    for (const FittedLabel *label : labels)
        items.push_back(label->fitItem());
    // Items, fitted results and labels share one order, so index i means the same label in all
    // three.
    const GroupFit fit = fitGroup(items);
    std::vector<int> growth;
    growth.reserve(items.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const FittedText &item = fit.items[static_cast<std::size_t>(i)];
        labels[i]->setFitted(item.lines, fit.scale);
        growth.push_back(item.growth);
    }
    return growth;
}

int fitStack(const QList<FittedLabel *> &labels)
{
    const std::vector<int> growth = fitTogether(labels);
    int shift = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        FittedLabel *label = labels[i];
        const int extra = growth[static_cast<std::size_t>(i)];
        // The move uses the growth of the labels above, and only the bottom edge takes this
        // label's own. Growths of 0, 5 and 3 move the labels by 0, 0 and 5, and the function
        // returns 8.
        label->setGeometry(label->geometry().translated(0, shift).adjusted(0, 0, 0, extra));
        shift += extra;
    }
    return shift;
}

} // namespace korvane::core
