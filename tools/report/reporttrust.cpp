#include "tools/report/reporttrust.h"

#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "tools/report/jsontext.h"
#include "tools/report/reportoutput.h"

#include <cmath>

namespace korvane::report {

namespace {

using namespace instrument::trust;

// A finite number in its shortest exact form; null for none and for what JSON cannot hold.
QString jsonNumber(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("null");
    return QString::number(*value, 'g', QLocale::FloatingPointShortest);
}

QString jsonCurrency(std::optional<core::Currency> value)
{
    if (!value)
        return QStringLiteral("null");
    // Four decimals exactly, from the count of ten-thousandths.
    const std::int64_t raw = value->raw();
    const bool negative = raw < 0;
    const auto magnitude =
        negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

QString jsonRowCount(std::optional<std::size_t> value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString jsonDate(const TrustSheet &t, std::size_t row)
{
    const QDate date = row < t.rows.size() ? t.rows[row].date : QDate();
    return date.isValid() ? jsonString(date.toString(Qt::ISODate)) : QStringLiteral("null");
}

QString drawdownJson(const TrustSheet &t, const std::optional<std::size_t> &index)
{
    if (!index)
        return QStringLiteral("null");
    const Drawdown &d = t.equity.drawdowns[*index];
    JsonObject o;
    o.addRaw(QStringLiteral("depth"), jsonNumber(d.depth));
    o.add(QStringLiteral("length"), static_cast<long long>(d.length));
    o.addRaw(QStringLiteral("peak"), jsonDate(t, d.peak));
    o.addRaw(QStringLiteral("trough"), jsonDate(t, d.trough));
    o.addRaw(QStringLiteral("recovery"),
             d.recovery ? jsonDate(t, *d.recovery) : QStringLiteral("null"));
    return o.take();
}

QString monthJson(const std::optional<MonthTable::Month> &m)
{
    if (!m)
        return QStringLiteral("null");
    JsonObject o;
    o.add(QStringLiteral("year"), m->year);
    o.add(QStringLiteral("month"), m->month);
    o.addRaw(QStringLiteral("profit"), jsonCurrency(m->profit));
    return o.take();
}

QString padLeft(const QString &text, qsizetype width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

} // namespace

TrustSheet selectionTrustSheet(const instrument::InstrumentSelection &s)
{
    const instrument::WindowTraits &traits = instrument::windowTraits(s.window);
    TrustSheet sheet = trustSheet(trustRows(s.stat), traits.joiners, traits.fourDecimals);
    sheet.decimals = s.pricePlaces; // as the window's trust page shows them
    return sheet;
}

QString trustText(const instrument::InstrumentSelection &s, const TrustSheet &t,
                  const QLocale &locale)
{
    const instrument::Instrument *in = instrument::instrumentById(s.id);
    const QString name = s.name ? *s.name : (in ? in->menuCaption : QString());
    QString out = QStringLiteral("%1 %2 (%3, %4 STAT rows): trust\n")
                      .arg(s.id)
                      .arg(name, instrument::windowName(s.window))
                      .arg(s.rows);
    for (const QString &line : trustSummaryLines(t, locale))
        out += line + QLatin1Char('\n');
    if (!t.months.years.empty()) {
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

QString trustJson(const instrument::InstrumentSelection &s, const TrustSheet &t)
{
    JsonObject o;
    addInstrumentMembers(o, s);
    o.add(QStringLiteral("rows"), static_cast<long long>(t.rows.size()));
    o.addRaw(QStringLiteral("summary"), jsonArray(trustSummaryLines(t, QLocale::c())));

    JsonObject dd;
    dd.add(QStringLiteral("count"), static_cast<long long>(t.equity.drawdowns.size()));
    dd.addRaw(QStringLiteral("worst"), drawdownJson(t, t.equity.worst));
    dd.addRaw(QStringLiteral("longest"), drawdownJson(t, t.equity.longest));
    dd.addRaw(QStringLiteral("current"), drawdownJson(t, t.equity.current));
    dd.add(QStringLiteral("rowsWithoutNetProfit"),
           static_cast<long long>(t.equity.rowsWithoutEquity));
    o.addRaw(QStringLiteral("drawdowns"), dd.take());

    JsonObject months;
    QString &years = months.member(QStringLiteral("years"));
    years += QLatin1Char('[');
    for (std::size_t y = 0; y < t.months.years.size(); ++y) {
        const MonthTable::Year &year = t.months.years[y];
        JsonObject yo;
        yo.add(QStringLiteral("year"), year.year);
        QString &cells = yo.member(QStringLiteral("months"));
        cells += QLatin1Char('[');
        for (std::size_t m = 0; m < year.months.size(); ++m)
            cells += (m > 0 ? QStringLiteral(",") : QString()) + jsonCurrency(year.months[m]);
        cells += QLatin1Char(']');
        yo.addRaw(QStringLiteral("total"), jsonCurrency(year.total));
        years += (y > 0 ? QStringLiteral(",") : QString()) + yo.take();
    }
    years += QLatin1Char(']');
    months.addRaw(QStringLiteral("best"), monthJson(t.months.best));
    months.addRaw(QStringLiteral("worst"), monthJson(t.months.worst));
    months.add(QStringLiteral("rowsLeftOut"), static_cast<long long>(t.months.rowsLeftOut));
    o.addRaw(QStringLiteral("months"), months.take());

    JsonObject rolling;
    rolling.addRaw(QStringLiteral("allTimeHitRatio"), jsonNumber(t.rolling.allTimeHitRatio));
    rolling.addRaw(QStringLiteral("allTimeNetProfit"), jsonNumber(t.rolling.allTimeNetProfit));
    QString &recent = rolling.member(QStringLiteral("recent"));
    recent += QLatin1Char('[');
    for (std::size_t i = 0; i < t.rolling.recent.size(); ++i) {
        const RollingFigure &f = t.rolling.recent[i];
        JsonObject r;
        r.add(QStringLiteral("window"), static_cast<long long>(f.window));
        r.add(QStringLiteral("days"), static_cast<long long>(f.days));
        r.addRaw(QStringLiteral("hitRatio"), jsonNumber(f.hitRatio));
        r.addRaw(QStringLiteral("netProfit"), jsonNumber(f.netProfit));
        r.addRaw(QStringLiteral("allTimeNetPerWindow"), jsonNumber(f.allTimeNetPerWindow));
        recent += (i > 0 ? QStringLiteral(",") : QString()) + r.take();
    }
    recent += QLatin1Char(']');
    o.addRaw(QStringLiteral("rolling"), rolling.take());

    JsonObject habits;
    habits.add(QStringLiteral("changes"), static_cast<long long>(t.habits.changes));
    QString &perYear = habits.member(QStringLiteral("changesPerYear"));
    perYear += QLatin1Char('[');
    for (std::size_t i = 0; i < t.habits.changesPerYear.size(); ++i)
        perYear += QStringLiteral("%1{\"year\":%2,\"changes\":%3}")
                       .arg(i > 0 ? QStringLiteral(",") : QString())
                       .arg(t.habits.changesPerYear[i].year)
                       .arg(t.habits.changesPerYear[i].changes);
    perYear += QLatin1Char(']');
    habits.addRaw(QStringLiteral("averageHeld"), jsonNumber(t.habits.averageHeld));
    if (t.habits.currentLetter.isEmpty())
        habits.addNull(QStringLiteral("current"));
    else
        habits.add(QStringLiteral("current"), t.habits.currentLetter);
    habits.add(QStringLiteral("currentHeld"), static_cast<long long>(t.habits.currentHeld));
    o.addRaw(QStringLiteral("signals"), habits.take());

    const StopHistory &h = t.stops;
    JsonObject stops;
    stops.add(QStringLiteral("horizon"), static_cast<long long>(h.horizon));
    stops.add(QStringLiteral("summary"), stopSummaryText(h));
    stops.addRaw(QStringLiteral("profitWithin1"), jsonNumber(reachedShare(h, true, 1)));
    stops.addRaw(QStringLiteral("profitWithin5"), jsonNumber(reachedShare(h, true, 5)));
    stops.addRaw(QStringLiteral("lossWithin1"), jsonNumber(reachedShare(h, false, 1)));
    stops.addRaw(QStringLiteral("lossWithin5"), jsonNumber(reachedShare(h, false, 5)));
    // Each row with levels: [date, signal, stopProfit, stopLoss, profitAfter, lossAfter,
    // laterRows].
    stops.reserve(static_cast<qsizetype>(h.outcomes.size()) * 64 + 1024);
    QString &levels = stops.member(QStringLiteral("levels"));
    levels += QLatin1Char('[');
    for (std::size_t i = 0; i < h.outcomes.size(); ++i) {
        const StopOutcome &so = h.outcomes[i];
        levels += QStringLiteral("%1[%2,\"%3\",%4,%5,%6,%7,%8]")
                      .arg(i > 0 ? QStringLiteral(",") : QString(), jsonDate(t, so.row),
                           so.buy ? QStringLiteral("B") : QStringLiteral("S"),
                           jsonCurrency(so.stopProfit), jsonCurrency(so.stopLoss),
                           jsonRowCount(so.profitAfter), jsonRowCount(so.lossAfter))
                      .arg(so.laterRows);
    }
    levels += QLatin1Char(']');
    QString &without = stops.member(QStringLiteral("withoutLevels"));
    without += QLatin1Char('[');
    for (std::size_t i = 0; i < h.without.size(); ++i) {
        JsonObject w;
        w.addRaw(QStringLiteral("date"), jsonDate(t, h.without[i].row));
        w.add(QStringLiteral("reason"), h.without[i].reason);
        without += (i > 0 ? QStringLiteral(",") : QString()) + w.take();
    }
    without += QLatin1Char(']');
    o.addRaw(QStringLiteral("stops"), stops.take());
    return o.take();
}

} // namespace korvane::report
