#include "core/widgets/textfit.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace korvane::core {

namespace {

constexpr qreal scaleStep = 0.025;

struct Span {
    qsizetype start = 0;
    qsizetype end = 0; // one past the last character
};

bool hasLetterOrDigit(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

enum class Quote { None, Opening, Closing };

// A token that is a quotation mark or bracket on its own: which side of its words it stands on.
// A straight quote opens where an even number of the same quote came before it.
Quote quoteOf(QStringView token, int earlierSame)
{
    if (token.size() != 1)
        return Quote::None;
    const QChar c = token.front();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        return earlierSame % 2 == 0 ? Quote::Opening : Quote::Closing;
    static const QString opening = QStringLiteral("([{\u2018\u201C\u00AB");
    static const QString closing = QStringLiteral(")]}\u2019\u201D\u00BB");
    if (opening.contains(c))
        return Quote::Opening;
    if (closing.contains(c))
        return Quote::Closing;
    return Quote::None;
}

// The stretches of text that no break may divide: words, joined with the tokens of neither
// letters nor digits beside them ("<=", "-"), a quotation mark with the words it encloses.
std::vector<Span> unbreakableUnits(const QString &text)
{
    struct Token {
        Span span;
        bool word;   // holds a letter or digit
        Quote quote; // for a token that is a quotation mark on its own
    };
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QStringView token = QStringView(text).mid(i, end - i);
        int earlierSame = 0;
        for (const Token &t : tokens)
            if (t.span.end - t.span.start == 1 && text.at(t.span.start) == token.front())
                ++earlierSame;
        tokens.push_back({{i, end}, hasLetterOrDigit(token), quoteOf(token, earlierSame)});
        i = end;
    }
    std::vector<Span> units;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        bool join = false;
        if (i > 0) {
            const Token &previous = tokens[i - 1];
            const Token &current = tokens[i];
            if (current.quote == Quote::Opening || previous.quote == Quote::Closing)
                join = false;
            else if (current.quote == Quote::Closing || previous.quote == Quote::Opening)
                join = true;
            else
                join = !previous.word || !current.word;
        }
        if (join)
            units.back().end = tokens[i].span.end;
        else
            units.push_back(tokens[i].span);
    }
    return units;
}

// Splits a stretch wider than the line between characters (never inside a surrogate pair).
void splitByCharacters(const QFontMetricsF &metrics, const QString &text, Span span, qreal width,
                       QStringList &lines)
{
    qsizetype start = span.start;
    while (start < span.end) {
        qsizetype end = start + 1;
        if (end < span.end && text.at(end).isLowSurrogate())
            ++end;
        // Take characters while the line still fits; at least one, so that the loop ends.
        while (end < span.end) {
            qsizetype next = end + 1;
            if (next < span.end && text.at(next).isLowSurrogate())
                ++next;
            if (metrics.horizontalAdvance(text.mid(start, next - start)) > width)
                break;
            end = next;
        }
        lines << text.mid(start, end - start);
        start = end;
        while (start < span.end && text.at(start).isSpace())
            ++start;
    }
}

bool linesFit(const QFontMetricsF &metrics, const QStringList &lines, qreal width)
{
    return std::all_of(lines.begin(), lines.end(), [&](const QString &line) {
        return metrics.horizontalAdvance(line) <= width;
    });
}

int growthFor(const QFontMetricsF &metrics, qsizetype lineCount, qreal roomHeight)
{
    const qreal needed = static_cast<qreal>(lineCount) * metrics.lineSpacing() - roomHeight;
    return needed > 0 ? static_cast<int>(std::ceil(needed)) : 0;
}

} // namespace

bool GroupFit::grows() const
{
    return std::any_of(items.begin(), items.end(),
                       [](const FittedText &item) { return item.growth > 0; });
}

int lineCapacity(const QFont &designedFont, qreal roomHeight)
{
    const qreal spacing = QFontMetricsF(designedFont).lineSpacing();
    return std::max(1, static_cast<int>(std::floor(roomHeight / spacing)));
}

QStringList breakLines(const QFont &font, const QString &text, qreal width)
{
    const QFontMetricsF metrics(font);
    QStringList lines;
    const std::vector<Span> units = unbreakableUnits(text);
    std::size_t i = 0;
    while (i < units.size()) {
        // The longest run of units from i that fits the line.
        std::size_t last = i;
        while (last + 1 < units.size() &&
               metrics.horizontalAdvance(
                   text.mid(units[i].start, units[last + 1].end - units[i].start)) <= width)
            ++last;
        const Span line{units[i].start, units[last].end};
        if (last == i &&
            metrics.horizontalAdvance(text.mid(line.start, line.end - line.start)) > width)
            splitByCharacters(metrics, text, line, width, lines);
        else
            lines << text.mid(line.start, line.end - line.start);
        i = last + 1;
    }
    return lines;
}

qreal scaledPointSize(qreal designedPointSize, qreal scale)
{
    // Hundredths of a point: the same size wherever the same scale is asked for.
    return std::round(designedPointSize * scale * 100.0) / 100.0;
}

QFont scaledFont(const QFont &designed, qreal scale)
{
    QFont font = designed;
    if (scale != 1.0)
        font.setPointSizeF(scaledPointSize(designed.pointSizeF(), scale));
    return font;
}

GroupFit fitGroup(const std::vector<FitItem> &items)
{
    std::vector<int> capacities;
    capacities.reserve(items.size());
    for (const FitItem &item : items)
        capacities.push_back(item.maxLines > 0
                                 ? item.maxLines
                                 : lineCapacity(item.designedFont, item.room.height()));

    GroupFit fit;
    const int steps = static_cast<int>(std::lround((1.0 - fitFloor) / scaleStep));
    for (int step = 0; step <= steps; ++step) {
        fit.scale = 1.0 - step * scaleStep;
        fit.items.clear();
        bool fits = true;
        for (std::size_t i = 0; i < items.size() && fits; ++i) {
            const QFont font = scaledFont(items[i].designedFont, fit.scale);
            QStringList lines = breakLines(font, items[i].text, items[i].room.width());
            fits = lines.size() <= capacities[i] &&
                   linesFit(QFontMetricsF(font), lines, items[i].room.width());
            fit.items.push_back({std::move(lines), 0});
        }
        if (fits)
            return fit;
    }

    // Nothing fits at the floor: the panels that overflow grow by the lines they need.
    fit.scale = fitFloor;
    fit.items.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QFont font = scaledFont(items[i].designedFont, fit.scale);
        const QFontMetricsF metrics(font);
        QStringList lines = breakLines(font, items[i].text, items[i].room.width());
        const int growth = lines.size() > capacities[i]
                               ? growthFor(metrics, lines.size(), items[i].room.height())
                               : 0;
        fit.items.push_back({std::move(lines), growth});
    }
    return fit;
}

} // namespace korvane::core
