#include "instrument/trust/trustsheet.h"

#include "core/formats.h"

#include <array>
#include <cmath>
#include <utility>

namespace korvane::instrument::trust {

namespace {

QString percent(const std::optional<double> &share)
{
    if (!share)
        return QStringLiteral("-");
    return QString::number(std::lround(*share * 100)) + QStringLiteral(" %");
}

QString plural(std::size_t n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

TrustSheet trustSheet(std::vector<TrustRow> rows, JoinerSet joiners, bool fourDecimals)
{
    TrustSheet s;
    s.decimals = fourDecimals ? 4 : 2;
    s.rows = std::move(rows);
    s.equity = equityFigures(s.rows);
    s.months = monthTable(s.rows);
    s.rolling = rollingFigures(s.rows);
    s.habits = signalHabits(s.rows);
    s.stops = stopHistory(s.rows, joiners);
    return s;
}

QString dateText(const TrustSheet &s, std::size_t row)
{
    const QDate date = row < s.rows.size() ? s.rows[row].date : QDate();
    return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("(no date)");
}

QString amountText(const TrustSheet &s, double value, const QLocale &locale)
{
    return core::formatAmount(value, s.decimals, locale);
}

QString drawdownText(const TrustSheet &s, const Drawdown &d, const QLocale &locale)
{
    QString text = QStringLiteral("%1 deep, %2 from the peak on %3 (lowest on %4)")
                       .arg(amountText(s, d.depth, locale), plural(d.length, "day", "days"),
                            dateText(s, d.peak), dateText(s, d.trough));
    if (d.recovery)
        return text + QStringLiteral(", recovered on %1").arg(dateText(s, *d.recovery));
    return text + QStringLiteral(", not recovered");
}

QString rollingText(const TrustSheet &s, const RollingFigure &f, const QLocale &locale)
{
    const RollingFigures &r = s.rolling;
    return QStringLiteral("last %1: hit ratio %2 (all-time %3), net profit %4 (all-time %5 per %6 "
                          "days)")
        .arg(plural(f.window, "day", "days"), percent(f.hitRatio), percent(r.allTimeHitRatio),
             amountText(s, f.netProfit, locale), amountText(s, f.allTimeNetPerWindow, locale))
        .arg(f.window);
}

QString habitsText(const SignalHabits &h, const QLocale &locale)
{
    QString text = plural(h.changes, "signal change", "signal changes");
    if (h.averageHeld)
        text += QStringLiteral(", a signal held %1 days on average")
                    .arg(locale.toString(*h.averageHeld, 'f', 1));
    if (!h.currentLetter.isEmpty())
        text += QStringLiteral(", the current %1 held %2")
                    .arg(h.currentLetter == QLatin1String("B") ? QStringLiteral("BUY")
                                                               : QStringLiteral("SELL"),
                         plural(h.currentHeld, "day", "days"));
    return text;
}

QString monthName(int month)
{
    static const std::array<const char *, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? QLatin1String(names[static_cast<std::size_t>(month - 1)])
                                     : QString();
}

QString monthCellText(const TrustSheet &s, const std::optional<core::Currency> &profit,
                      const QLocale &locale)
{
    if (!profit)
        return QString();
    return core::formatAmount(*profit, s.decimals, locale);
}

QStringList trustSummaryLines(const TrustSheet &s, const QLocale &locale)
{
    QStringList lines;
    const EquityFigures &e = s.equity;
    if (e.drawdowns.empty()) {
        lines << QStringLiteral("Drawdowns: none");
    } else {
        lines << QStringLiteral("Drawdowns: %1").arg(e.drawdowns.size());
        lines << QStringLiteral("Worst drawdown: ") +
                     drawdownText(s, e.drawdowns[*e.worst], locale);
        lines << QStringLiteral("Longest drawdown: ") +
                     drawdownText(s, e.drawdowns[*e.longest], locale);
    }
    lines << (e.current ? QStringLiteral("Current drawdown: ") +
                              drawdownText(s, e.drawdowns[*e.current], locale)
                        : QStringLiteral("Current drawdown: none"));
    if (e.rowsWithoutEquity > 0)
        lines << QStringLiteral("Rows without NetProfit: %1").arg(e.rowsWithoutEquity);

    const MonthTable &m = s.months;
    if (m.best)
        lines << QStringLiteral("Best month: %1 %2, %3")
                     .arg(monthName(m.best->month))
                     .arg(m.best->year)
                     .arg(monthCellText(s, m.best->profit, locale));
    if (m.worst)
        lines << QStringLiteral("Worst month: %1 %2, %3")
                     .arg(monthName(m.worst->month))
                     .arg(m.worst->year)
                     .arg(monthCellText(s, m.worst->profit, locale));
    if (m.rowsLeftOut > 0)
        lines << QStringLiteral("Rows left out of the month table: %1").arg(m.rowsLeftOut);

    for (const RollingFigure &f : s.rolling.recent)
        lines << QStringLiteral("Rolling ") + rollingText(s, f, locale);
    lines << QStringLiteral("Signals: ") + habitsText(s.habits, locale);
    lines << QStringLiteral("Stop levels: ") + stopSummaryText(s.stops);
    for (const RowWithoutLevels &w : s.stops.without)
        lines << QStringLiteral("No stop levels on %1: %2").arg(dateText(s, w.row), w.reason);
    return lines;
}

} // namespace korvane::instrument::trust
