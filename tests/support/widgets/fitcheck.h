#pragma once

// Checks that a fitted label shows its whole text: every character drawn, every line within the
// room, the lines within the label's height, at no less than the floor of the designed size.
// Returns what is wrong, or an empty text.

#include "core/widgets/fittedlabel.h"

#include <QFontMetricsF>
#include <QList>
#include <QRegularExpression>
#include <cmath>

namespace korvane::testsupport {

inline QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

inline QString fitProblem(const core::FittedLabel *label, const QString &plainText = QString())
{
    const QString text = plainText.isNull() ? label->fitItem().text : plainText;
    const QString name =
        label->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\": ");
    const QStringList lines = label->fittedLines();
    if (text.trimmed().isEmpty())
        return {};
    if (lines.isEmpty())
        return name + QStringLiteral("not fitted");
    if (withoutBlanks(lines.join(QString())) != withoutBlanks(text))
        return name + QStringLiteral("characters lost: ") + lines.join(QLatin1Char('|'));
    const QFontMetricsF metrics(label->font());
    for (const QString &line : lines)
        if (metrics.horizontalAdvance(line) > label->textRoom().width())
            return name + QStringLiteral("line wider than its room: ") + line;
    if (metrics.lineSpacing() * static_cast<qreal>(lines.size()) > label->contentsRect().height())
        return name + QStringLiteral("%1 lines taller than the panel").arg(lines.size());
    const qreal scale = label->font().pointSizeF() / label->designedFont().pointSizeF();
    if (scale < core::fitFloor - 0.001 || scale > 1.0)
        return name + QStringLiteral("drawn at %1 of its size").arg(scale);
    const QWidget *parent = label->parentWidget();
    if (parent && !parent->rect().contains(label->geometry()))
        return name + QStringLiteral("panel leaves its frame");
    return {};
}

// The labels of a group: each fits, and all are drawn at one scale of their designed sizes.
inline QString groupFitProblem(const QList<const core::FittedLabel *> &labels)
{
    qreal scale = -1;
    for (const core::FittedLabel *label : labels) {
        if (const QString problem = fitProblem(label); !problem.isEmpty())
            return problem;
        const qreal own = label->font().pointSizeF() / label->designedFont().pointSizeF();
        if (scale >= 0 && std::abs(own - scale) > 0.01)
            return label->objectName() + QStringLiteral(" drawn at another size than the group");
        scale = own;
    }
    return {};
}

} // namespace korvane::testsupport
