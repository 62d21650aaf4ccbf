/*
 * Judges an instrument's published signals by the closes of the newest file and words the result.
 * liveFigures matches each published day to a file row by date, then adds up hits and profits
 * twice over the same days: once for the published signal, once for the signal the file shows now.
 * The verdict, the table and the rewrite lines only read the LiveFigures it fills, and rely on its
 * rule that the net amounts and hit ratios are set as soon as one day is judged.
 */
#include "instrument/live/livefigures.h"

#include "core/formats.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace korvane::instrument::live {

namespace {

// None also when fromDouble gives no amount; a day with such a close is then left unjudged.
std::optional<core::Currency> amount(const std::optional<double> &value)
{
    return value ? core::Currency::fromDouble(*value) : std::nullopt;
}

std::optional<double> share(std::size_t part, std::size_t whole)
{
    // No days is not the same as no hits: none is shown as "-", where 0 would read "0 %".
    if (whole == 0)
        return std::nullopt;
    return static_cast<double>(part) / static_cast<double>(whole);
}

QString days(std::size_t n)
{
    return n == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(n);
}

QString points(long n)
{
    // The sign is ignored in choosing the word, so -1 gives "-1 point" and 0 gives "0 points".
    return std::labs(n) == 1 ? QStringLiteral("%1 point").arg(n)
                             : QStringLiteral("%1 points").arg(n);
}

long percentOf(double share)
{
    // Rounds to the nearest whole, halves away from zero: 0.125 gives 13.
    return std::lround(share * 100);
}

// The file's outcome for a row, from the trust sheet's stop history (its outcomes are in row
// order); null when the file gives the row no levels.
const trust::StopOutcome *fileOutcome(const trust::StopHistory &h, std::size_t row)
{
    // The search stops at the first outcome whose row is not below the one asked for. With
    // outcomes for rows 3 and 7, asking for 5 stops at 7, which is not equal, so the answer is
    // null. The pointer leads into h and must not outlive it.
    const auto found =
        std::lower_bound(h.outcomes.begin(), h.outcomes.end(), row,
                         [](const trust::StopOutcome &o, std::size_t r) { return o.row < r; });
    return found != h.outcomes.end() && found->row == row ? &*found : nullptr;
}

} // namespace

std::optional<double> LiveFigure::difference() const
{
    if (!published || !file)
        return std::nullopt;
    return *file - *published;
}

LiveFigures liveFigures(const std::vector<PublishedDay> &days,
                        const std::vector<trust::TrustRow> &rows,
                        const trust::StopHistory *fileStops)
{
    LiveFigures f;
    f.recorded = days.size();
    if (!days.empty()) {
        f.first = days.front().date;
        f.last = days.back().date;
    }
    // The newest file's row of each day; a day twice keeps its last row.
    QHash<qint64, std::size_t> rowOf;
    rowOf.reserve(static_cast<qsizetype>(rows.size()));
    // Rows without a valid date cannot be looked up, but they keep their place in rows and can
    // still be the next row of the day before them.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].date.isValid())
            rowOf.insert(rows[r].date.toJulianDay(), r);

    std::size_t publishedHits = 0;
    std::size_t fileHits = 0;
    std::int64_t publishedNet = 0;
    std::int64_t fileNet = 0;
    trust::StopHistory liveStops;
    trust::StopHistory nowStops;
    // Both histories take the horizon of the file's own stop history, so published and present
    // levels are followed over the same number of rows.
    liveStops.horizon = nowStops.horizon = fileStops ? fileStops->horizon : trust::stopHorizon;

    for (const PublishedDay &day : days) {
        const auto found = rowOf.constFind(day.date.toJulianDay());
        if (found == rowOf.cend()) {
            f.missing.push_back(day.date);
            continue;
        }
        const std::size_t r = *found;
        const Signal now = signalFromSign(rows[r].sign);
        // Compared before the checks on closes, so a day that cannot be judged yet may still count
        // as rewritten. A day without a published signal has nothing to compare.
        if (day.signal && *day.signal != now)
            f.rewrites.push_back(Rewrite{day.date, *day.signal, now});

        // Also done ahead of the next-row check, so the newest day enters the histories too;
        // reachedShare is left to decide which days count.
        if (fileStops) {
            if (day.signal && day.stops[0] && day.stops[2])
                liveStops.outcomes.push_back(trust::judgeStops(rows, r, *day.signal == Signal::Buy,
                                                               *day.stops[0], *day.stops[2],
                                                               liveStops.horizon));
            if (const trust::StopOutcome *o = fileOutcome(*fileStops, r))
                nowStops.outcomes.push_back(*o);
        }

        // The last row has no later close to judge it by. Days dropped further down for want of a
        // signal or a close are not counted as awaiting, so judged, awaiting and missing need not
        // add up to recorded.
        if (r + 1 >= rows.size()) {
            ++f.awaiting;
            continue;
        }
        const std::optional<core::Currency> close = amount(rows[r].advisor.close);
        const std::optional<core::Currency> next = amount(rows[r + 1].advisor.close);
        if (!day.signal || !close || !next)
            continue;
        // Closes are prices: their difference stays far inside the range of amounts.
        const std::int64_t move = next->raw() - close->raw();
        // With closes of 100 and then 98 the move is -2: BUY loses 2, SELL earns 2 and is a hit.
        // An unchanged close gives 0 both ways and a hit to neither.
        const std::int64_t publishedProfit = *day.signal == Signal::Buy ? move : -move;
        const std::int64_t fileProfit = now == Signal::Buy ? move : -move;
        ++f.judged;
        publishedHits += publishedProfit > 0 ? 1u : 0u;
        fileHits += fileProfit > 0 ? 1u : 0u;
        publishedNet += publishedProfit;
        fileNet += fileProfit;
    }

    f.hitRatio = {share(publishedHits, f.judged), share(fileHits, f.judged)};
    // Left unset until a day is judged, so that a sum of 0 always comes from real days.
    if (f.judged > 0) {
        f.publishedNet = core::Currency::fromRaw(publishedNet);
        f.fileNet = core::Currency::fromRaw(fileNet);
    }
    if (fileStops) {
        f.withStops = true;
        std::size_t i = 0;
        // Fills the shares in the order profit 1, profit 5, loss 1, loss 5, which the names in
        // liveTable must match.
        for (const bool profit : {true, false})
            for (const std::size_t within : {std::size_t{1}, std::size_t{5}})
                f.stopShares[i++] = {trust::reachedShare(liveStops, profit, within),
                                     trust::reachedShare(nowStops, profit, within)};
    }
    return f;
}

LiveFigures liveFigures(const std::vector<PublishedDay> &days, const trust::TrustSheet &sheet)
{
    // The pointer is never null, so this overload always works out the stop shares.
    return liveFigures(days, sheet.rows, &sheet.stops);
}

QString percentText(const std::optional<double> &share)
{
    if (!share)
        return QStringLiteral("-");
    return QString::number(percentOf(*share)) + QStringLiteral(" %");
}

QString pointsText(const LiveFigure &figure)
{
    if (!figure.published || !figure.file)
        return QStringLiteral("-");
    // Subtracts the percentages as shown, so the row adds up for the reader: 0.514 and 0.576 show
    // as 51 % and 58 % and give +7 points, though the exact gap is 6.2.
    const long n = percentOf(*figure.file) - percentOf(*figure.published);
    return n > 0 ? QLatin1Char('+') + points(n) : points(n);
}

QString signedAmountText(core::Currency amount, int places, const QLocale &locale)
{
    const QString text = core::formatAmount(amount, places, locale);
    // Only the plus is added here; a negative amount already has its sign from formatAmount.
    return amount.raw() > 0 ? QLatin1Char('+') + text : text;
}

QString verdictText(const LiveFigures &f, int places, const QLocale &locale)
{
    // Without recorded days the first date is not valid, so this has to return before the date is
    // formatted.
    if (f.recorded == 0)
        return QStringLiteral("Nothing recorded yet: the live record begins with the next network "
                              "file recorded.");
    // The bracket opened here is closed by whichever text follows, in the return below or in the
    // full verdict.
    const QString since = QStringLiteral("Since %1 (%2 recorded")
                              .arg(core::formatShortDate(f.first, locale), days(f.recorded));
    // Also guards the dereferences further down: with at least one judged day both net amounts and
    // both hit ratios are set.
    if (f.judged == 0)
        return since + QStringLiteral("): no published signal can be judged yet; each is judged "
                                      "by the close of the day after it.");

    QString rewritten;
    if (f.rewrites.empty())
        rewritten = QStringLiteral("no published signal was later changed");
    else if (f.rewrites.size() == 1)
        rewritten = QStringLiteral("1 published signal was later changed");
    else
        rewritten =
            QStringLiteral("%1 published signals were later changed").arg(f.rewrites.size());
    // The arguments go into the literal before since is joined to it. The first arg fills %1; the
    // second fills %2 to %6 in one pass, so a per cent sign in an inserted text is not taken for a
    // place marker.
    QString text =
        since + QStringLiteral(", %1 judged): as published, hit ratio %2 and net profit %3; the "
                               "file now says %4 and %5 for the same days; %6.")
                    .arg(f.judged)
                    .arg(percentText(f.hitRatio.published),
                         signedAmountText(*f.publishedNet, places, locale),
                         percentText(f.hitRatio.file), signedAmountText(*f.fileNet, places, locale),
                         rewritten);

    // Taken from the rounded percentages, as in pointsText, so the verdict agrees with the table:
    // 0.514 against 0.556 is 51 to 56, a gap of 5 that reaches verdictPoints, though the exact gap
    // is 4.2. Without rewrites both ratios come from the same signals and the gap is 0.
    const long gap = percentOf(*f.hitRatio.file) - percentOf(*f.hitRatio.published);
    if (gap >= verdictPoints)
        text += QStringLiteral(" The file now flatters the network by %1 of hit ratio: judge it "
                               "by the record.")
                    .arg(points(gap));
    else if (gap <= -verdictPoints)
        text += QStringLiteral(" The file now shows the network %1 of hit ratio worse than it "
                               "was published.")
                    .arg(points(-gap));
    else if (f.rewrites.empty())
        text += QStringLiteral(" The file and the record agree.");
    else
        text += QStringLiteral(" The file and the record differ by less than %1 of hit ratio.")
                    .arg(points(verdictPoints));
    return text;
}

std::vector<LiveTableRow> liveTable(const LiveFigures &f, int places, const QLocale &locale)
{
    std::vector<LiveTableRow> table;
    table.push_back({QStringLiteral("Hit ratio"), percentText(f.hitRatio.published),
                     percentText(f.hitRatio.file), pointsText(f.hitRatio)});
    if (f.publishedNet && f.fileNet) {
        // When the difference cannot be given as an amount, only its cell becomes "-"; both net
        // amounts still show.
        const std::optional<core::Currency> gap = f.fileNet->checkedSubtract(*f.publishedNet);
        table.push_back({QStringLiteral("Net profit"),
                         signedAmountText(*f.publishedNet, places, locale),
                         signedAmountText(*f.fileNet, places, locale),
                         gap ? signedAmountText(*gap, places, locale) : QStringLiteral("-")});
    } else {
        // The row stays even with nothing judged, so the table keeps its shape.
        table.push_back({QStringLiteral("Net profit"), QStringLiteral("-"), QStringLiteral("-"),
                         QStringLiteral("-")});
    }
    if (f.withStops) {
        static const std::array<const char *, 4> names = {
            "Stop profit within 1 day", "Stop profit within 5 days", "Stop loss within 1 day",
            "Stop loss within 5 days"};
        for (std::size_t i = 0; i < names.size(); ++i)
            table.push_back({QLatin1String(names[i]), percentText(f.stopShares[i].published),
                             percentText(f.stopShares[i].file), pointsText(f.stopShares[i])});
    }
    return table;
}

QStringList rewriteLines(const LiveFigures &f, const QLocale &locale)
{
    // The order is that of the days given to liveFigures.
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(f.rewrites.size()));
    for (const Rewrite &r : f.rewrites)
        lines << QStringLiteral("%1: published %2, now %3")
                     .arg(core::formatShortDate(r.date, locale), signalWord(r.published),
                          signalWord(r.now));
    return lines;
}

QString liveDefinition()
{
    // This wording describes what liveFigures and verdictText do and has to change with them. The
    // horizon and the verdict's gap are filled in from their constants, but the 1 and 5 days are
    // written out and must match the values in liveFigures.
    return QStringLiteral(
               "Live figures: every network file recorded (at each install, and the file found at "
               "start-up) leaves in the ledger what it published for each instrument's newest day: "
               "the signal, close, next signal date and stop levels. A recorded day is judged when "
               "the "
               "newest file holds its row and the next row, both with a Close: following the "
               "signal "
               "for that day earns the next Close minus the day's Close for BUY, the negative for "
               "SELL, the rule the file's DailyProfit follows. Hit ratio: days whose profit was "
               "above 0 "
               "/ judged days (a day of 0 is no hit). Net profit: the sum of the judged days' "
               "profits. "
               "The file's figures apply the same rule, over the same days, to the signal the "
               "newest "
               "file now shows for each day. The stop shares follow the trust sheet's rule (a "
               "level is "
               "reached on the first of the next %1 rows whose Close is at or beyond it; within 1 "
               "or 5 "
               "days counts only days followed by at least 1 or 5 rows), applied to the levels as "
               "published and to the levels the newest file now gives the same days. A difference "
               "is "
               "the file's figure minus the published one; for shares, in percentage points. The "
               "verdict calls the file flattering when its hit ratio lies %2 points or more above "
               "the "
               "published one.")
        .arg(trust::stopHorizon)
        .arg(verdictPoints);
}

QString rewriteDefinition()
{
    return QStringLiteral(
        "Changed later: recorded days whose published signal (BUY or SELL, as the window showed "
        "it) differs from the signal the newest file now shows for the same day, as happens when "
        "a network is retrained and its file rewrites the past.");
}

} // namespace korvane::instrument::live
