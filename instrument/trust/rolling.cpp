/*
 * Works out win rates, net profits and signal changes from the trust rows. The totals for the
 * whole history and for each window go through a Tally, while the per-row win rate series keeps
 * two running counters of its own. Signal habits come from the runs that signalRuns makes of the
 * rows' signs, and a run's first index leads back to the row's date. Windows are taken from the
 * end of the vector, so the rows must be ordered oldest first.
 */
#include "instrument/trust/rolling.h"

#include "instrument/logic/signalruns.h"

namespace korvane::instrument::trust {

namespace {

// Counts the history and each window by the same rules. Daily profits of 3, -1 and 0 give 3 days,
// 2 decided and a win rate of 1/2.
struct Tally {
    std::size_t days = 0;
    std::size_t wins = 0;
    std::size_t decided = 0; // days with a profit or a loss
    double net = 0;

    void add(double daily)
    {
        ++days;
        wins += daily > 0 ? 1u : 0u;
        decided += daily != 0 ? 1u : 0u;
        net += daily;
    }
    std::optional<double> winRate() const
    {
        if (decided == 0)
            return std::nullopt;
        return static_cast<double>(wins) / static_cast<double>(decided);
    }
};

} // namespace

RollingFigures rollingFigures(const std::vector<TrustRow> &rows,
                              const std::vector<std::size_t> &windows, std::size_t seriesWindow)
{
    RollingFigures f;
    Tally all;
    for (const TrustRow &row : rows)
        if (row.advisor.dailyProfit)
            all.add(*row.advisor.dailyProfit);
    f.allTimeWinRate = all.winRate();
    f.allTimeNetProfit = all.net;
    f.days = all.days;

    for (const std::size_t window : windows) {
        Tally recent;
        // A window longer than the history starts at row 0. With 100 rows and a window of 20 the
        // tally covers rows 80 to 99.
        const std::size_t from = rows.size() > window ? rows.size() - window : 0;
        for (std::size_t i = from; i < rows.size(); ++i)
            if (rows[i].advisor.dailyProfit)
                recent.add(*rows[i].advisor.dailyProfit);
        RollingFigure r;
        r.window = window;
        r.days = recent.days;
        r.winRate = recent.winRate();
        r.netProfit = recent.net;
        // A net profit of 500 over 250 days gives 500 * 20 / 250 = 40 for a window of 20.
        r.allTimeNetPerWindow =
            all.days == 0 ? 0
                          : all.net * static_cast<double>(window) / static_cast<double>(all.days);
        f.recent.push_back(r);
    }

    // A sliding window: each row's DailyProfit enters once and leaves once.
    f.seriesWindow = seriesWindow;
    f.winRateSeries.resize(rows.size());
    std::size_t wins = 0;
    std::size_t decided = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const auto &d = rows[i].advisor.dailyProfit) {
            wins += *d > 0 ? 1u : 0u;
            decided += *d != 0 ? 1u : 0u;
        }
        // Row i is already in, so dropping row i - seriesWindow leaves exactly seriesWindow rows.
        // The tests must mirror those on entry, or the unsigned counters would drift and could
        // wrap below zero.
        if (seriesWindow > 0 && i >= seriesWindow) {
            if (const auto &d = rows[i - seriesWindow].advisor.dailyProfit) {
                wins -= *d > 0 ? 1u : 0u;
                decided -= *d != 0 ? 1u : 0u;
            }
        }
        if (seriesWindow > 0 && i + 1 >= seriesWindow && decided > 0)
            f.winRateSeries[i] = static_cast<double>(wins) / static_cast<double>(decided);
    }
    return f;
}

SignalHabits signalHabits(const std::vector<TrustRow> &rows)
{
    SignalHabits h;
    // 0 stands for no dated row yet. Taking the least and the greatest year keeps the index
    // date.year() - firstYear inside changesPerYear even when dates are out of order.
    int firstYear = 0;
    int lastYear = 0;
    for (const TrustRow &row : rows) {
        if (!row.date.isValid())
            continue;
        if (firstYear == 0 || row.date.year() < firstYear)
            firstYear = row.date.year();
        if (lastYear == 0 || row.date.year() > lastYear)
            lastYear = row.date.year();
    }
    if (firstYear != 0)
        for (int year = firstYear; year <= lastYear; ++year)
            h.changesPerYear.push_back(SignalHabits::Year{year, 0});

    QStringList signs;
    signs.reserve(static_cast<qsizetype>(rows.size()));
    for (const TrustRow &row : rows)
        signs.append(row.sign);
    const std::vector<SignalRun> runs = signalRuns(signs);
    if (runs.empty())
        return h;
    h.changes = runs.size() - 1;
    h.current = runs.back().signal;
    h.currentHeld = runs.back().rows;
    std::size_t finishedRows = 0;
    // Starts at run 1, as the first run is no change. Runs of 5, 3, 4 and 2 rows give 3 changes
    // and an average of (3 + 4) / 2 = 3.5.
    for (std::size_t r = 1; r < runs.size(); ++r) {
        const QDate &date = rows[runs[r].first].date;
        if (date.isValid())
            ++h.changesPerYear[static_cast<std::size_t>(date.year() - firstYear)].changes;
        if (r + 1 < runs.size())
            finishedRows += runs[r].rows;
    }
    // Runs between the first and the last: the first began before the file, the last goes on.
    if (runs.size() > 2)
        h.averageHeld = static_cast<double>(finishedRows) / static_cast<double>(runs.size() - 2);
    return h;
}

} // namespace korvane::instrument::trust
