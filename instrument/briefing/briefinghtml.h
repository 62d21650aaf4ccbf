#pragma once

#include "instrument/briefing/briefing.h"
#include "instrument/logic/rgb.h"

#include <QLocale>
#include <QString>

namespace korvane::instrument::briefing {

// The briefing as one HTML5 page: inline CSS and SVG, no script and nothing fetched. The board,
// the changes since the older file, a section per instrument with data (the trust figures in
// words, equity with its drawdown below, the month table coloured by size), and the definitions
// every figure names in a note. Dates and numbers in `locale`; each date also as ISO in its
// <time datetime>. Every text from the file is escaped.
QString briefingHtml(const Briefing &briefing, const QLocale &locale = QLocale());

// Text for HTML content or a quoted attribute: & < > " ' escaped, and characters HTML does not
// allow (control characters but tab, line feed and carriage return; lone surrogates;
// noncharacters) replaced by U+FFFD.
QString htmlEscaped(const QString &text);

// The colours of the page's texts, one set for a light and one for a dark scheme: the design's
// BUY blue, SELL red and lateness orange and red, each in its shade that reads on the page's
// background (as the board window shows them on the desktop's).
struct BriefingPalette {
    Rgb background, text, muted;
    Rgb buy, sell, late, stale;
};
BriefingPalette briefingPalette(bool dark);

} // namespace korvane::instrument::briefing
