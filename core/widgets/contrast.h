#pragma once

#include <QColor>
#include <QPalette>

// Text that can be read on its background, whatever palette the desktop brings: the contrast
// measure of the web's accessibility guidelines (WCAG 2), and a colour's nearest readable shade.
namespace korvane::core {

// The guidelines' least contrast for body text.
inline constexpr double readableContrast = 4.5;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor &colour);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor &a, const QColor &b);

// The colour itself when it reads on the background with at least minContrast; otherwise the
// nearest shade of the same hue, darker on a light background and lighter on a dark one, that
// does (black or white at the extreme). A BUY blue stays blue on a dark desktop.
QColor readableOn(const QColor &wanted, const QColor &background,
                  double minContrast = readableContrast);

// A colour the design names for a text on a background it does not fix (the desktop's window): the
// designed colour itself on a light background, the setting it was made for, and its readable
// shade on a dark one, so that a dark desktop keeps the design's meaning and can read it.
QColor designedTextColour(const QColor &designed, const QColor &background);

// True when the palette's window is darker than its text: a dark desktop.
bool isDarkPalette(const QPalette &palette);

} // namespace korvane::core
