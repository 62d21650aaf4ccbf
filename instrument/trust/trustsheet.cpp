/*
 * Gathers the trust figures of one instrument into a TrustSheet and turns them into text and
 * colours. trustSheet runs each computation once over the same rows, and the text functions
 * afterwards only read the finished sheet. Figures refer to rows by index, so the sheet carries
 * the rows along and dateText looks the dates up there. trustSummary puts the single texts
 * together into lines tagged with a TrustFigure, and trustDefinition gives the explanation that
 * belongs to such a tag.
 */
#include "instrument/trust/trustsheet.h"

#include "core/formats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace korvane::instrument::trust {

namespace {

// Rounds to whole percent, so 0.546 shows as "55 %". A missing share shows as a dash, which keeps
// it apart from a real "0 %".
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
    // The rows move into the sheet first, and the figures are computed from s.rows, since the
    // parameter is no longer usable after the move. Row indices in the figures hold only as long
    // as s.rows is not reordered or cut.
    s.rows = std::move(rows);
    s.equity = equityFigures(s.rows);
    s.months = monthTable(s.rows);
    s.rolling = rollingFigures(s.rows);
    s.habits = signalHabits(s.rows);
    s.stops = stopHistory(s.rows, joiners);
    return s;
}

// Takes the joiners from the traits of the selection's window. The traits' choice of 2 or 4
// decimals lasts only until pricePlaces replaces it below, which changes no figure, as decimals
// are read only when amounts are written.
TrustSheet trustSheet(const InstrumentSelection &selection)
{
    const WindowTraits &traits = windowTraits(selection.window);
    TrustSheet sheet = trustSheet(trustRows(selection.stat, selection.rowDates), traits.joiners,
                                  traits.fourDecimals);
    // Beyond the designed window the amounts show at the places the instrument's prices have.
    sheet.decimals = selection.pricePlaces;
    return sheet;
}

QString dateText(const TrustSheet &s, std::size_t row, const QLocale &locale)
{
    // A row index past the end is treated like a row without a date.
    const QDate date = row < s.rows.size() ? s.rows[row].date : QDate();
    return date.isValid() ? core::formatShortDate(date, locale) : QStringLiteral("(no date)");
}

namespace {

QString dateText(const TrustSheet &s, std::size_t row, const QLocale &locale,
                 const DateWriter &writeDate)
{
    const QDate date = row < s.rows.size() ? s.rows[row].date : QDate();
    // The writer is called only when one is set and the date is valid, so it need not deal with
    // missing dates. The other cases go to the locale's short date or "(no date)".
    if (writeDate && date.isValid())
        return writeDate(date);
    return dateText(s, row, locale);
}

} // namespace

QString amountText(const TrustSheet &s, double value, const QLocale &locale)
{
    return core::formatAmount(value, s.decimals, locale);
}

// Peak, trough and recovery are row indices that dateText turns into dates. A drawdown without a
// recovery row ends in "not recovered".
QString drawdownText(const TrustSheet &s, const Drawdown &d, const QLocale &locale,
                     const DateWriter &writeDate)
{
    QString text =
        QStringLiteral("%1 deep, %2 from the peak on %3 (lowest on %4)")
            .arg(amountText(s, d.depth, locale), plural(d.length, "row", "rows"),
                 dateText(s, d.peak, locale, writeDate), dateText(s, d.trough, locale, writeDate));
    if (d.recovery)
        return text +
               QStringLiteral(", recovered on %1").arg(dateText(s, *d.recovery, locale, writeDate));
    return text + QStringLiteral(", not recovered");
}

QString rollingText(const TrustSheet &s, const RollingFigure &f, const QLocale &locale)
{
    const RollingFigures &r = s.rolling;
    return QStringLiteral("last %1: win rate %2 (all-time %3), net profit %4 (all-time %5 per %6 "
                          "days)")
        .arg(plural(f.window, "day", "days"), percent(f.winRate), percent(r.allTimeWinRate),
             amountText(s, f.netProfit, locale), amountText(s, f.allTimeNetPerWindow, locale))
        .arg(f.window);
}

// The average appears only once a signal has both begun and ended within the rows, and the current
// signal only when there are rows. Without rows the text is just "0 signal changes".
QString habitsText(const SignalHabits &h, const QLocale &locale)
{
    QString text = plural(h.changes, "signal change", "signal changes");
    if (h.averageHeld)
        text += QStringLiteral(", a signal held %1 rows on average (the first and the current "
                               "left out)")
                    .arg(locale.toString(*h.averageHeld, 'f', 1));
    if (h.current)
        text += QStringLiteral(", the current %1 held %2")
                    .arg(signalWord(*h.current), plural(h.currentHeld, "row", "rows"));
    return text;
}

QString monthName(int month)
{
    static const std::array<const char *, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 1 and the array from 0, so 3 reads index 2, "Mar". A month outside 1 to 12
    // gives an empty text instead of reading past the array.
    return month >= 1 && month <= 12 ? QLatin1String(names[static_cast<std::size_t>(month - 1)])
                                     : QString();
}

QString monthCellText(const TrustSheet &s, const std::optional<core::Currency> &profit,
                      const QLocale &locale)
{
    // An empty cell means that the month has no sum, while a month whose profits cancel out still
    // shows a zero amount.
    if (!profit)
        return QString();
    return core::formatAmount(*profit, s.decimals, locale);
}

// Builds the lines in a fixed order: drawdowns, months, rolling windows, signals, stop levels.
// Counts of rows that were left out get a line only when they are above zero, and the rows without
// stop levels come last, one line each.
std::vector<TrustSummaryLine> trustSummary(const TrustSheet &s, const QLocale &locale,
                                           const DateWriter &writeDate)
{
    std::vector<TrustSummaryLine> lines;
    // Lines added this way have their last field false. The lines for single rows without stop
    // levels are pushed directly with true, which tells them apart from the figures.
    const auto add = [&lines](QString text, TrustFigure figure) {
        lines.push_back({std::move(text), figure, false});
    };
    const EquityFigures &e = s.equity;
    if (e.drawdowns.empty()) {
        add(QStringLiteral("Drawdowns: none"), TrustFigure::Drawdown);
    } else {
        add(QStringLiteral("Drawdowns: %1").arg(e.drawdowns.size()), TrustFigure::Drawdown);
        // worst and longest are indices into drawdowns and are dereferenced unchecked, so
        // equityFigures must set both whenever the list is not empty.
        add(QStringLiteral("Worst drawdown: ") +
                drawdownText(s, e.drawdowns[*e.worst], locale, writeDate),
            TrustFigure::Drawdown);
        add(QStringLiteral("Longest drawdown: ") +
                drawdownText(s, e.drawdowns[*e.longest], locale, writeDate),
            TrustFigure::Drawdown);
    }
    // Tested separately from the list, since a history can have drawdowns that have all recovered
    // and so no current one.
    add(e.current ? QStringLiteral("Current drawdown: ") +
                        drawdownText(s, e.drawdowns[*e.current], locale, writeDate)
                  : QStringLiteral("Current drawdown: none"),
        TrustFigure::Drawdown);
    if (e.rowsWithoutEquity > 0)
        add(QStringLiteral("Rows without NetProfit: %1").arg(e.rowsWithoutEquity),
            TrustFigure::Drawdown);

    const MonthTable &m = s.months;
    // Best and worst are tested one by one and are none when no month has a sum. With a single
    // month both lines name it.
    if (m.best)
        add(QStringLiteral("Best month: %1 %2, %3")
                .arg(monthName(m.best->month))
                .arg(m.best->year)
                .arg(monthCellText(s, m.best->profit, locale)),
            TrustFigure::Month);
    if (m.worst)
        add(QStringLiteral("Worst month: %1 %2, %3")
                .arg(monthName(m.worst->month))
                .arg(m.worst->year)
                .arg(monthCellText(s, m.worst->profit, locale)),
            TrustFigure::Month);
    if (m.rowsLeftOut > 0)
        add(QStringLiteral("Rows left out of the month table: %1").arg(m.rowsLeftOut),
            TrustFigure::Month);

    for (const RollingFigure &f : s.rolling.recent)
        add(QStringLiteral("Rolling ") + rollingText(s, f, locale), TrustFigure::WinRate);
    add(QStringLiteral("Signals: ") + habitsText(s.habits, locale), TrustFigure::Signal);
    add(QStringLiteral("Stop levels: ") + stopSummaryText(s.stops), TrustFigure::StopShare);
    // The stop summary above gives only the number of these rows. Here each gets its date and the
    // reason that stopHistory recorded.
    for (const RowWithoutLevels &w : s.stops.without)
        lines.push_back({QStringLiteral("No stop levels on %1: %2")
                             .arg(dateText(s, w.row, locale, writeDate), w.reason),
                         TrustFigure::StopShare, true});
    return lines;
}

QStringList trustSummaryLines(const TrustSheet &s, const QLocale &locale)
{
    QStringList lines;
    // Leaves out the date writer, so its default applies, and drops the tags. The lines for single
    // rows without levels are included.
    for (const TrustSummaryLine &line : trustSummary(s, locale))
        lines << line.text;
    return lines;
}

// With NetProfit values of 100, 120, 90, 110 and 125 the peak is 120, the lowest point 90 and the
// depth 30. The row at 110 is still below the peak, so the recovery falls on the row at 125.
QString drawdownDefinition()
{
    return QStringLiteral(
        "A drawdown is a stretch of NetProfit below its highest earlier value, in the "
        "instrument's price units. Its peak is the last row at that value before the fall, its "
        "lowest point the first row at the least NetProfit, its depth the peak minus the least "
        "NetProfit. It has recovered on the first row whose NetProfit is at or above the peak "
        "again. Its length counts rows of the file from the peak to the recovery, or to the last "
        "row with a NetProfit for the current one; rows without a NetProfit are left out of the "
        "curve but count in the length.");
}

// Rounding before adding shows in tiny amounts: three days of 0.00004 each count as 0, so they add
// nothing to the month.
QString monthDefinition()
{
    return QStringLiteral(
        "Profit per month: the sum of DailyProfit over the month's rows, each rounded to four "
        "decimals before it is added, in the instrument's price units; the year's total is the "
        "sum of its months. A month without rows stays empty.");
}

QString winRateDefinition()
{
    return QStringLiteral(
               "Win rate: winning days / (winning days + losing days), from DailyProfit; a day of "
               "0 "
               "counts as neither. It is worked out from the daily profits and is not the file's "
               "HitRatio column. The last %1 and %2 days are the last %1 and %2 rows; net profit "
               "is the "
               "sum of their DailyProfit, and the all-time net profit per N days is the sum of "
               "every "
               "DailyProfit times N divided by the rows that have one.")
        .arg(shortWindow)
        .arg(longWindow);
}

// Signs of B, B, S, S, S, B make 2 changes, and the average is 3 rows, as only the run of S lies
// between two changes.
QString signalDefinition()
{
    return QStringLiteral(
        "Signals: a row is BUY when its Sign starts with B and SELL otherwise, an empty Sign "
        "too, as the window shows it. A change is a row whose signal differs from the row "
        "before. A signal held on average counts the rows from one change to the next; the "
        "first signal (begun before the file) and the current one (not ended) are left out.");
}

// The 1 and 5 days are written out and have to match the days that halfText passes to
// reachedShare. The number of rows looked at follows stopHorizon.
QString stopShareDefinition()
{
    return QStringLiteral("Stop levels: every row's levels are worked out as the window works them "
                          "out for the "
                          "newest row. The file holds one close a day, so a level counts as "
                          "reached on the first "
                          "later row whose Close is at or beyond it in the level's direction; the "
                          "%1 rows after a "
                          "row are looked at. Reached within 1 (or 5) days counts only the rows "
                          "followed by at "
                          "least 1 (or 5) rows, whether the level was reached or not; rows nearer "
                          "the end are left "
                          "out.")
        .arg(stopHorizon);
}

QString trustDefinition(TrustFigure figure)
{
    // There is no default case, so a compiler can warn when a new figure lacks its text. A value
    // outside the listed ones gives an empty text.
    switch (figure) {
    case TrustFigure::Drawdown:
        return drawdownDefinition();
    case TrustFigure::Month:
        return monthDefinition();
    case TrustFigure::WinRate:
        return winRateDefinition();
    case TrustFigure::Signal:
        return signalDefinition();
    case TrustFigure::StopShare:
        return stopShareDefinition();
    }
    return {};
}

// Expects largest to be the greatest absolute amount in the table. When it is 0 or less the share
// is 0, which avoids the division and gives the palest tint.
Rgb monthShade(double value, double largest)
{
    // The clamp keeps fade between 80 and 225 even for a value beyond largest. A value of 50
    // against 100 has share 0.5, so fade is 152.5 rounded to 153 and the result {153, 212, 153}.
    const double share = largest > 0 ? std::clamp(std::fabs(value) / largest, 0.0, 1.0) : 0.0;
    // From a pale tint for the smallest amounts to a full colour for the largest.
    const int fade = static_cast<int>(std::lround(225 - 145 * share));
    if (value > 0)
        return {fade, 235 - static_cast<int>(std::lround(45 * share)), fade};
    // A loss keeps the first channel at 255 and fades the other two: -100 against 100 gives {255,
    // 80, 80}. Exactly 0 gets a neutral grey.
    if (value < 0)
        return {255, fade, fade};
    return {245, 245, 245};
}

} // namespace korvane::instrument::trust
