#pragma once

#include "core/widgets/textfit.h"

#include <QLabel>
#include <QList>
#include <vector>

namespace korvane::core {

// A plain-text label that draws its text in the lines a group fit gave it, at the group's size.
// Its text stays the whole text; until it is fitted (or after its text changes) it draws as an
// ordinary label.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget *parent = nullptr);
    FittedLabel(const QString &text, QWidget *parent);

    // The font the layout names; fitting scales it.
    void setDesignedFont(const QFont &font);
    QFont designedFont() const { return m_designedFont; }

    // The room for text inside the label at its present size.
    QSizeF textRoom() const;
    FitItem fitItem() const;

    // The text fitting measures while the label shows rich text: its plain form. A rich-text
    // label keeps drawing itself, at the fitted size.
    void setFitText(const QString &plain) { m_fitText = plain; }

    // Holds the text to this many lines while it can be shrunk (0: as many as the height holds).
    void setMaxLines(int lines) { m_maxLines = lines; }

    // Draws these lines, at the given scale of the designed font, for the present text.
    void setFitted(const QStringList &lines, qreal scale);
    // The lines drawn, or none while the label draws as an ordinary one.
    QStringList fittedLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int padding() const;

    QFont m_designedFont;
    QStringList m_lines;
    QString m_linesText;
    QString m_fitText;
    int m_maxLines = 0;
};

// Fits labels as one group (one scale of their designed fonts) at their present sizes; returns
// how many pixels each must grow in height, in the order given.
std::vector<int> fitTogether(const QList<FittedLabel *> &labels);

// Fits labels stacked from top to bottom as one group; a label that must grow pushes the ones
// below it down. Returns the pixels the stack grew by, for what lies below it.
int fitStack(const QList<FittedLabel *> &labels);

} // namespace korvane::core
