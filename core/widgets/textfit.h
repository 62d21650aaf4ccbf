#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

// Text that always fits its panel. A window's lines belong to groups (a notice's lines, the four
// stop panels, the download steps); a group is set at one scale of its designed sizes, the
// largest at which every line fits, but never below fitFloor of them. Below that the panels that
// still overflow grow instead. No character is ever cut off, and lines break between words only.
namespace korvane::core {

// The smallest scale a group is shrunk to: three quarters of the designed size (8.25 pt becomes
// 6.19 pt, 6.75 pt becomes 5.06 pt). Smaller text is hard to read on a screen; a panel that needs
// more grows.
inline constexpr qreal fitFloor = 0.75;

// One line of a group: its text, the font the layout names for it, and the room for the text
// inside its panel, in pixels.
struct FitItem {
    QString text;
    QFont designedFont;
    QSizeF room;
    int maxLines = 0; // 0: as many as the room's height holds at the designed size
};

// How one item is drawn: the text broken into lines, and how many pixels its panel must grow in
// height for them (0 where the designed panel holds them).
struct FittedText {
    QStringList lines;
    int growth = 0;
};

struct GroupFit {
    qreal scale = 1.0; // of every item's designed size
    std::vector<FittedText> items;

    bool grows() const;
};

// How many lines a panel holds: as many as its height gives at the designed size, and at least
// one. A panel keeps that count when its text is shrunk, so a one-line panel never shows two
// squeezed lines.
int lineCapacity(const QFont &designedFont, qreal roomHeight);

// Breaks text into lines no wider than width (trailing blanks do not count). Breaks fall only on
// blanks between two words; a token without a letter or digit ("-", "<=") stays with the words on
// both sides, a quotation mark on its own with the words it encloses (so "' KORmmddyy.ZIP '"
// stays whole). A single word wider than the line is split between characters as a last resort,
// so that nothing is lost.
QStringList breakLines(const QFont &font, const QString &text, qreal width);

// The font at a scale of a designed one.
QFont scaledFont(const QFont &designed, qreal scale);

// Fits a group: the largest scale (in steps of 2.5 %, from 1 down to fitFloor) at which every
// item, broken into lines no wider than its room, has no more lines than its capacity (its
// maxLines, else lineCapacity). If no scale fits, the floor, with the lines that width gives and
// the growth that the items holding more lines than their capacity need.
GroupFit fitGroup(const std::vector<FitItem> &items);

// The font size of a scaled designed size, as fitGroup sets it.
qreal scaledPointSize(qreal designedPointSize, qreal scale);

} // namespace korvane::core
