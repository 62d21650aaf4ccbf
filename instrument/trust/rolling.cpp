#include "instrument/trust/rolling.h"

namespace korvane::instrument::trust {

namespace {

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
    std::optional<double> hitRatio() const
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
    f.allTimeHitRatio = all.hitRatio();
    f.allTimeNetProfit = all.net;
    f.days = all.days;

    for (const std::size_t window : windows) {
        Tally recent;
        const std::size_t from = rows.size() > window ? rows.size() - window : 0;
        for (std::size_t i = from; i < rows.size(); ++i)
            if (rows[i].advisor.dailyProfit)
                recent.add(*rows[i].advisor.dailyProfit);
        RollingFigure r;
        r.window = window;
        r.days = recent.days;
        r.hitRatio = recent.hitRatio();
        r.netProfit = recent.net;
        r.allTimeNetPerWindow =
            all.days == 0 ? 0
                          : all.net * static_cast<double>(window) / static_cast<double>(all.days);
        f.recent.push_back(r);
    }

    // A sliding window: each row's DailyProfit enters once and leaves once.
    f.seriesWindow = seriesWindow;
    f.hitRatioSeries.resize(rows.size());
    std::size_t wins = 0;
    std::size_t decided = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const auto &d = rows[i].advisor.dailyProfit) {
            wins += *d > 0 ? 1u : 0u;
            decided += *d != 0 ? 1u : 0u;
        }
        if (seriesWindow > 0 && i >= seriesWindow) {
            if (const auto &d = rows[i - seriesWindow].advisor.dailyProfit) {
                wins -= *d > 0 ? 1u : 0u;
                decided -= *d != 0 ? 1u : 0u;
            }
        }
        if (seriesWindow > 0 && i + 1 >= seriesWindow && decided > 0)
            f.hitRatioSeries[i] = static_cast<double>(wins) / static_cast<double>(decided);
    }
    return f;
}

SignalHabits signalHabits(const std::vector<TrustRow> &rows)
{
    SignalHabits h;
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

    // The first signal's start lies before the file, so its length is unknown: the average is
    // over the signals held from one change to the next.
    std::size_t finishedRuns = 0;
    std::size_t finishedRows = 0;
    for (const TrustRow &row : rows) {
        const QString letter = row.letter();
        if (letter != QLatin1String("B") && letter != QLatin1String("S"))
            continue;
        if (!h.currentLetter.isEmpty() && letter != h.currentLetter) {
            if (h.changes > 0) {
                ++finishedRuns;
                finishedRows += h.currentHeld;
            }
            ++h.changes;
            h.currentHeld = 0;
            if (row.date.isValid())
                ++h.changesPerYear[static_cast<std::size_t>(row.date.year() - firstYear)].changes;
        }
        h.currentLetter = letter;
        ++h.currentHeld;
    }
    if (finishedRuns > 0)
        h.averageHeld = static_cast<double>(finishedRows) / static_cast<double>(finishedRuns);
    return h;
}

} // namespace korvane::instrument::trust
