#include "core/widgets/contrast.h"

#include <cmath>

namespace korvane::core {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &wanted, const QColor &background, double minContrast)
{
    if (contrastRatio(wanted, background) >= minContrast)
        return wanted;
    // Mix towards black or white, whichever the background is further from, in small steps:
    // the first mix that reads keeps as much of the colour as can be kept.
    const bool darken = relativeLuminance(background) > 0.18;
    const QColor target = darken ? QColor(Qt::black) : QColor(Qt::white);
    const QColor from = wanted.toRgb();
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(
            static_cast<float>(from.redF() + (target.redF() - from.redF()) * t),
            static_cast<float>(from.greenF() + (target.greenF() - from.greenF()) * t),
            static_cast<float>(from.blueF() + (target.blueF() - from.blueF()) * t));
        if (contrastRatio(mixed, background) >= minContrast)
            return mixed;
    }
    return target;
}

QColor designedTextColour(const QColor &designed, const QColor &background)
{
    // Above this luminance black reads better than white: the background is a light one.
    constexpr double lightFrom = 0.18;
    if (relativeLuminance(background) > lightFrom)
        return designed;
    return readableOn(designed, background);
}

bool isDarkPalette(const QPalette &palette)
{
    return relativeLuminance(palette.color(QPalette::Window)) <
           relativeLuminance(palette.color(QPalette::WindowText));
}

} // namespace korvane::core
