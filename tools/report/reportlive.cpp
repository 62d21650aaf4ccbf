/*
 * Renders one instrument's live figures in two forms: liveText as an aligned table for reading,
 * liveJson as one object for programs. Both take the verdict from verdictText. The table's cells
 * come ready formatted from liveTable, while the JSON is built from the figures themselves through
 * figureJson and netJson. Neither form keeps state between calls.
 */
#include "tools/report/reportlive.h"

#include "instrument/logic/instrumenttable.h"
#include "tools/report/jsontext.h"
#include "tools/report/reportoutput.h"

namespace korvane::report {

namespace {

using instrument::live::LiveFigure;
using instrument::live::LiveFigures;

std::string figureJson(const LiveFigure &f)
{
    JsonObject o;
    o.addRaw("published", jsonNumber(f.published));
    o.addRaw("file", jsonNumber(f.file));
    o.addRaw("difference", jsonNumber(f.difference()));
    return o.take();
}

std::string netJson(const LiveFigures &f)
{
    JsonObject o;
    o.addRaw("published", jsonCurrency(f.publishedNet));
    o.addRaw("file", jsonCurrency(f.fileNet));
    // The gap is file minus published: 120 published and 100 in the file give -20. It stays empty
    // unless both amounts exist, and the member is written all the same.
    std::optional<core::Currency> gap;
    if (f.publishedNet && f.fileNet)
        gap = f.fileNet->checkedSubtract(*f.publishedNet);
    o.addRaw("difference", jsonCurrency(gap));
    return o.take();
}

} // namespace

QString liveText(const instrument::InstrumentSelection &s, const LiveFigures &f,
                 const QLocale &locale)
{
    // Name and window go in through one arg call, so a percent sign in the name is not taken for a
    // placeholder.
    QString out = QStringLiteral("%1 %2 (%3): live record\n")
                      .arg(s.id)
                      .arg(s.displayName, instrument::windowName(s.window));
    out += instrument::live::verdictText(f, s.pricePlaces, locale) + QLatin1Char('\n');
    // With nothing recorded the text ends after the verdict; the extra line break makes the
    // closing blank line.
    if (f.recorded == 0)
        return out + QLatin1Char('\n');
    const std::vector<instrument::live::LiveTableRow> table =
        instrument::live::liveTable(f, s.pricePlaces, locale);
    // Each width is the longest cell of its column, heading included: cells of 5 and 9 characters
    // under a heading of 7 give 9. Every row must be measured before line is first called, because
    // it pads to these widths.
    std::array<qsizetype, 4> widths{};
    const auto widen = [&widths](const std::array<QString, 4> &cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    };
    std::array<QString, 4> heading;
    for (std::size_t i = 0; i < heading.size(); ++i)
        heading[i] = QLatin1String(instrument::live::liveTableHeadings[i]);
    widen(heading);
    for (const auto &row : table)
        widen({row.figure, row.published, row.file, row.difference});
    const auto line = [&widths](const std::array<QString, 4> &cells) {
        QString text = cells[0].leftJustified(widths[0]);
        // The columns after the first are padded on the left, so their last characters line up.
        for (std::size_t i = 1; i < cells.size(); ++i)
            text += QStringLiteral("  ") + cells[i].rightJustified(widths[i]);
        return text + QLatin1Char('\n');
    };
    out += line(heading);
    for (const auto &row : table)
        out += line({row.figure, row.published, row.file, row.difference});
    if (!f.missing.empty())
        out += QStringLiteral("Recorded days the file no longer holds: %1\n").arg(f.missing.size());
    if (!f.rewrites.empty()) {
        out += QStringLiteral("Signals changed later:\n");
        for (const QString &rewrite : instrument::live::rewriteLines(f, locale))
            out += QStringLiteral("  ") + rewrite + QLatin1Char('\n');
    }
    return out + QLatin1Char('\n');
}

std::string liveJson(const instrument::InstrumentSelection &s, const LiveFigures &f)
{
    JsonObject o;
    addInstrumentMembers(o, s);
    o.add("recorded", static_cast<long long>(f.recorded));
    o.addRaw("first", jsonDate(f.first));
    o.addRaw("last", jsonDate(f.last));
    o.add("judged", static_cast<long long>(f.judged));
    o.add("awaiting", static_cast<long long>(f.awaiting));
    // The array grows in place through this reference and is closed before the next member is
    // added. No missing days give [], and two give one comma between them.
    std::string &missing = o.member("missing");
    missing += '[';
    for (std::size_t i = 0; i < f.missing.size(); ++i)
        missing += (i > 0 ? "," : "") + jsonDate(f.missing[i]);
    missing += ']';
    o.addRaw("hitRatio", figureJson(f.hitRatio));
    o.addRaw("netProfit", netJson(f));
    if (f.withStops) {
        JsonObject stops;
        // names[i] labels stopShares[i], so this order has to follow the order of that array.
        static constexpr std::array<const char *, 4> names = {"profitWithin1", "profitWithin5",
                                                              "lossWithin1", "lossWithin5"};
        for (std::size_t i = 0; i < names.size(); ++i)
            stops.addRaw(names[i], figureJson(f.stopShares[i]));
        o.addRaw("stops", stops.take());
    } else {
        o.addNull("stops");
    }
    std::string &rewrites = o.member("rewrites");
    rewrites += '[';
    for (std::size_t i = 0; i < f.rewrites.size(); ++i) {
        JsonObject r;
        r.addRaw("date", jsonDate(f.rewrites[i].date));
        r.add("published", instrument::signalWord(f.rewrites[i].published));
        r.add("now", instrument::signalWord(f.rewrites[i].now));
        rewrites += (i > 0 ? "," : "") + r.take();
    }
    rewrites += ']';
    o.add("verdict", instrument::live::verdictText(f, s.pricePlaces, QLocale::c()));
    return o.take();
}

} // namespace korvane::report
