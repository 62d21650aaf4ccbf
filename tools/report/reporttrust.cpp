/*
 * Formats a finished trust sheet as text for reading or as one JSON object, and works out no
 * statistics beyond asking the trust functions for shares and summary texts. The sheet names days
 * by their index in its rows, so the helpers here turn these indexes into dates. The text follows
 * the caller's locale, while the JSON asks for its summary in the C locale. trustJson builds each
 * section as an object of its own and hands it to the outer one when it is complete.
 */
#include "tools/report/reporttrust.h"

#include "instrument/logic/instrumenttable.h"
#include "tools/report/jsontext.h"
#include "tools/report/reportoutput.h"

#include <cmath>

namespace korvane::report {

namespace {

using namespace instrument::trust;

// An absent count becomes null, which keeps it apart from a real count of 0.
std::string jsonRowCount(std::optional<std::size_t> value)
{
    return value ? std::to_string(*value) : std::string("null");
}

// An index beyond the rows gives an invalid date instead of a read past the end. The call needs
// its report:: prefix, because this overload hides the one that takes a QDate.
std::string jsonDate(const TrustSheet &t, std::size_t row)
{
    return report::jsonDate(row < t.rows.size() ? t.rows[row].date : QDate());
}

// Peak, trough and recovery are row indexes and are written as dates. A drawdown without a
// recovery row gets null there.
std::string drawdownJson(const TrustSheet &t, const Drawdown &d)
{
    JsonObject o;
    o.addRaw("depth", jsonNumber(d.depth));
    o.add("length", static_cast<long long>(d.length));
    o.addRaw("peak", jsonDate(t, d.peak));
    o.addRaw("trough", jsonDate(t, d.trough));
    o.addRaw("recovery", d.recovery ? jsonDate(t, *d.recovery) : std::string("null"));
    return o.take();
}

// The index points into the sheet's list of drawdowns and is not range-checked. The worst, longest
// and current ones are therefore entries of that list, and one drawdown can appear under several
// names.
std::string drawdownJson(const TrustSheet &t, const std::optional<std::size_t> &index)
{
    return index ? drawdownJson(t, t.equity.drawdowns[*index]) : std::string("null");
}

std::string monthJson(const std::optional<MonthTable::Month> &m)
{
    if (!m)
        return "null";
    JsonObject o;
    o.add("year", m->year);
    o.add("month", m->month);
    o.addRaw("profit", jsonCurrency(m->profit));
    return o.take();
}

// Pads but does not cut: a text longer than the width stays whole and pushes the rest of its line
// to the right.
QString padLeft(const QString &text, qsizetype width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

} // namespace

QString trustText(const instrument::InstrumentSelection &s, const TrustSheet &t,
                  const QLocale &locale)
{
    QString out = QStringLiteral("%1 %2 (%3, %4 STAT rows): trust\n")
                      .arg(s.id)
                      .arg(s.displayName, instrument::windowName(s.window))
                      .arg(s.rows);
    for (const QString &line : trustSummaryLines(t, locale))
        out += line + QLatin1Char('\n');
    // Without years the whole table is left out, heading included.
    if (!t.months.years.empty()) {
        // Heading and rows must use the same widths to line up: 4 for the year, twelve months of
        // 10 and a total of 10 make 134 characters, as long as no text is wider.
        constexpr qsizetype width = 10;
        out += QStringLiteral("Profit per month:\n") + padLeft(QStringLiteral("Year"), 4);
        for (int month = 1; month <= 12; ++month)
            out += padLeft(monthName(month), width);
        out += padLeft(QStringLiteral("Total"), width) + QLatin1Char('\n');
        for (const MonthTable::Year &year : t.months.years) {
            out += QString::number(year.year).rightJustified(4, QLatin1Char(' '));
            for (const auto &month : year.months)
                out += padLeft(monthCellText(t, month, locale), width);
            out += padLeft(monthCellText(t, year.total, locale), width) + QLatin1Char('\n');
        }
    }
    return out + QLatin1Char('\n');
}

std::string trustJson(const instrument::InstrumentSelection &s, const TrustSheet &t)
{
    JsonObject o;
    addInstrumentMembers(o, s);
    // Counts the rows of the sheet itself, which are the ones its indexes refer to, while
    // trustText prints the selection's count.
    o.add("rows", static_cast<long long>(t.rows.size()));
    o.addRaw("summary", jsonArray(trustSummaryLines(t, QLocale::c())));

    JsonObject dd;
    dd.add("count", static_cast<long long>(t.equity.drawdowns.size()));
    dd.addRaw("worst", drawdownJson(t, t.equity.worst));
    dd.addRaw("longest", drawdownJson(t, t.equity.longest));
    dd.addRaw("current", drawdownJson(t, t.equity.current));
    dd.add("rowsWithoutNetProfit", static_cast<long long>(t.equity.rowsWithoutEquity));
    // The array is written in place through a reference into the object's own text. Finish it,
    // closing bracket included, before the object gets another member or is taken; the other
    // arrays below keep the same order.
    std::string &all = dd.member("all");
    all += '[';
    for (std::size_t i = 0; i < t.equity.drawdowns.size(); ++i) {
        all += i > 0 ? "," : "";
        all += drawdownJson(t, t.equity.drawdowns[i]);
    }
    all += ']';
    o.addRaw("drawdowns", dd.take());

    JsonObject months;
    std::string &years = months.member("years");
    years += '[';
    for (std::size_t y = 0; y < t.months.years.size(); ++y) {
        const MonthTable::Year &year = t.months.years[y];
        JsonObject yo;
        yo.add("year", year.year);
        std::string &cells = yo.member("months");
        cells += '[';
        // The place in the array tells the month: entry 0 is month 1, matching the heading in
        // trustText. No entry may be skipped, or the later ones would move to the wrong month.
        for (std::size_t m = 0; m < year.months.size(); ++m) {
            cells += m > 0 ? "," : "";
            cells += jsonCurrency(year.months[m]);
        }
        cells += ']';
        yo.addRaw("total", jsonCurrency(year.total));
        years += y > 0 ? "," : "";
        years += yo.take();
    }
    years += ']';
    months.addRaw("best", monthJson(t.months.best));
    months.addRaw("worst", monthJson(t.months.worst));
    months.add("rowsLeftOut", static_cast<long long>(t.months.rowsLeftOut));
    o.addRaw("months", months.take());

    JsonObject rolling;
    rolling.addRaw("allTimeWinRate", jsonNumber(t.rolling.allTimeWinRate));
    rolling.addRaw("allTimeNetProfit", jsonNumber(t.rolling.allTimeNetProfit));
    std::string &recent = rolling.member("recent");
    recent += '[';
    for (std::size_t i = 0; i < t.rolling.recent.size(); ++i) {
        const RollingFigure &f = t.rolling.recent[i];
        JsonObject r;
        r.add("window", static_cast<long long>(f.window));
        r.add("days", static_cast<long long>(f.days));
        r.addRaw("winRate", jsonNumber(f.winRate));
        r.addRaw("netProfit", jsonNumber(f.netProfit));
        r.addRaw("allTimeNetPerWindow", jsonNumber(f.allTimeNetPerWindow));
        recent += i > 0 ? "," : "";
        recent += r.take();
    }
    recent += ']';
    o.addRaw("rolling", rolling.take());

    JsonObject habits;
    habits.add("changes", static_cast<long long>(t.habits.changes));
    std::string &perYear = habits.member("changesPerYear");
    perYear += '[';
    // Written by hand because the entries hold only numbers and need no escaping, for example
    // {"year":1998,"changes":14}; the comma goes before every entry but the first.
    for (std::size_t i = 0; i < t.habits.changesPerYear.size(); ++i)
        perYear += (i > 0 ? ",{\"year\":" : "{\"year\":") +
                   std::to_string(t.habits.changesPerYear[i].year) +
                   ",\"changes\":" + std::to_string(t.habits.changesPerYear[i].changes) + "}";
    perYear += ']';
    habits.addRaw("averageHeld", jsonNumber(t.habits.averageHeld));
    // The letters carry their own quotes because addRaw gets ready-made JSON. Any signal other
    // than Buy is written as S.
    if (!t.habits.current)
        habits.addNull("current");
    else
        habits.addRaw("current", *t.habits.current == instrument::Signal::Buy ? "\"B\"" : "\"S\"");
    habits.add("currentHeld", static_cast<long long>(t.habits.currentHeld));
    o.addRaw("signals", habits.take());

    const StopHistory &h = t.stops;
    JsonObject stops;
    stops.add("horizon", static_cast<long long>(h.horizon));
    stops.add("summary", stopSummaryText(h));
    // The flag chooses the profit or the loss level, and the number is the limit named in the
    // member, here 1 and 5.
    stops.addRaw("profitWithin1", jsonNumber(reachedShare(h, true, 1)));
    stops.addRaw("profitWithin5", jsonNumber(reachedShare(h, true, 5)));
    stops.addRaw("lossWithin1", jsonNumber(reachedShare(h, false, 1)));
    stops.addRaw("lossWithin5", jsonNumber(reachedShare(h, false, 5)));
    // Each row with levels: [date, signal, stopProfit, stopLoss, profitAfter, lossAfter,
    // laterRows].
    stops.reserve(h.outcomes.size() * 64 + 1024);
    std::string &levels = stops.member("levels");
    levels += '[';
    for (std::size_t i = 0; i < h.outcomes.size(); ++i) {
        const StopOutcome &so = h.outcomes[i];
        levels += i > 0 ? ",[" : "[";
        levels += jsonDate(t, so.row);
        levels += so.buy ? ",\"B\"," : ",\"S\",";
        levels += jsonCurrency(so.stopProfit);
        levels += ',';
        levels += jsonCurrency(so.stopLoss);
        levels += ',';
        // A null here still fills its place, so each entry keeps seven values and can be read by
        // position.
        levels += jsonRowCount(so.profitAfter);
        levels += ',';
        levels += jsonRowCount(so.lossAfter);
        levels += ',';
        levels += std::to_string(so.laterRows);
        levels += ']';
    }
    levels += ']';
    std::string &without = stops.member("withoutLevels");
    without += '[';
    for (std::size_t i = 0; i < h.without.size(); ++i) {
        JsonObject w;
        w.addRaw("date", jsonDate(t, h.without[i].row));
        // The reason is free text, so it goes in through add like the other strings, not as raw
        // JSON.
        w.add("reason", h.without[i].reason);
        without += i > 0 ? "," : "";
        without += w.take();
    }
    without += ']';
    o.addRaw("stops", stops.take());
    return o.take();
}

} // namespace korvane::report
