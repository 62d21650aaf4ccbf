/*
 * Makes up a network database from a seed: daily prices, signals and running statistics for a
 * fixed list of instruments, then advice lines, training dates and a version row.
 * generateDemoNetwork computes the rows and hands each to a sink with a table number, which is the
 * table's position in demoSchemas. makeDemoTables gathers the rows in memory, and writeDemoNetwork
 * streams them into a file. Separate generators and hashes serve the separate parts, so that a
 * change in one does not shift the draws of another. Adding, removing or reordering a draw changes
 * what a seed produces.
 */
#include "tools/ntw/demo/demonetwork.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace korvane::demo {

using jet::ColumnType;
using jet::DateTime;
using jet::Value;

namespace {

// splitmix64: small, fast and the same on every platform (unlike std's distributions).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits, as many as a double holds exactly, scaled to a value from 0 up to but not
    // including 1.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Both ends are included: between(3, 6) takes next() % 4, giving 0 to 3, and adds 3. hi must
    // not be below lo; hi == lo - 1 would divide by zero.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % (hi - lo + 1)); }
    // Box-Muller: two uniform draws give two independent normal values, and the second is kept for
    // the next call. So only every other call advances the generator, which is part of the
    // sequence a seed stands for.
    double normal()
    {
        if (m_hasSpare) {
            m_hasSpare = false;
            return m_spare;
        }
        double u1 = uniform();
        // The logarithm of 0 is infinite, and uniform() can return 0.
        while (u1 <= 0.0)
            u1 = uniform();
        const double u2 = uniform();
        const double r = std::sqrt(-2.0 * std::log(u1));
        m_spare = r * std::sin(2.0 * std::numbers::pi * u2);
        m_hasSpare = true;
        return r * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    std::uint64_t m_state;
    double m_spare = 0;
    bool m_hasSpare = false;
};

// Whole ticks keep sums over decades of days exact; a close of 1.62 is 16200. Conversion to double
// happens only when a row is filled.
constexpr std::int64_t ticksPerUnit = 10000; // money kept in ten-thousandths

double money(std::int64_t ticks)
{
    return static_cast<double>(ticks) / ticksPerUnit;
}

bool isWeekend(DateTime d)
{
    const int dow = d.toCivil().dayOfWeek; // 1 = Sunday
    return dow == 1 || dow == 7;
}

DateTime addDays(DateTime d, std::int64_t days)
{
    return DateTime{d.msecs + days * DateTime::msecsPerDay};
}

DateTime dayOnly(DateTime d)
{
    return DateTime{d.days() * DateTime::msecsPerDay};
}

// The first day of every seed's history (a Thursday). A file that starts earlier starts its own.
DateTime historyAnchor()
{
    return DateTime::fromCivil(1970, 1, 1);
}

constexpr std::int64_t trainingPeriod = 56; // days

// A hash of a few numbers (splitmix64's finaliser over each in turn): a draw that depends on
// nothing else, whichever file asks.
std::uint64_t mix(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0, std::uint64_t d = 0)
{
    std::uint64_t h = 0x243F6A8885A308D3ull;
    // Each value is folded into the running hash, so the order of the arguments matters. The
    // defaulted zeros go through a round too: mix(a, b) equals mix(a, b, 0, 0).
    for (const std::uint64_t v : {a, b, c, d}) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        h ^= h >> 31;
    }
    return h;
}

const char *const adviceTemplates[] = {
    "Follow the basic signal; the network trades every day at the close.",
    "Take partial profits at the stop-profit level shown below.",
    "Respect the stop-loss level: a close beyond it ends the position.",
    "Volatility is above its yearly average: halve the position size.",
    "The trend filter confirms the signal on the weekly chart.",
    "Re-enter only at the levels given for entering the market again.",
    "Signals change on average every two weeks; avoid overtrading.",
    "Hit ratio and average profit are measured since the first training day.",
};

} // namespace

const std::vector<DemoInstrument> &demoInstruments()
{
    // The ids must run from 1 without gaps, because generateDemoNetwork uses id - 1 as an index.
    // The spread of training dates there also counts on 24 entries.
    static const std::vector<DemoInstrument> list = {
        {1, "US$-DEM", 1.62, 0.0060, 4},
        {2, "US$-JPY", 118.50, 0.0065, 2},
        {3, "GBP-US$", 1.58, 0.0055, 4},
        {4, "NZ$-US$", 0.64, 0.0070, 4},
        {5, "AU$ - US$", 0.72, 0.0068, 4},
        {6, "DAX 40", 6200.0, 0.0130, 2},
        {7, "FTSE 100", 5400.0, 0.0110, 2},
        {8, "S&P 500", 1350.0, 0.0115, 2},
        {9, "NZ 40", 2100.0, 0.0090, 2},
        {10, "AEX", 620.0, 0.0125, 2},
        {11, "All ORD", 3100.0, 0.0095, 2},
        {12, "US$-CHF", 1.38, 0.0062, 4},
        {13, "Coca Cola", 58.0, 0.0150, 2},
        {14, "Philip Morris", 42.0, 0.0160, 2},
        {15, "General Electric", 36.0, 0.0170, 2},
        {16, "IBM", 115.0, 0.0160, 2},
        {17, "Exxon", 78.0, 0.0140, 2},
        {18, "Wall Mart", 52.0, 0.0150, 2},
        {19, "ORACLE", 28.0, 0.0260, 2},
        {20, "3 COM", 24.0, 0.0300, 2},
        {21, "CISCO", 45.0, 0.0250, 2},
        {22, "World COM", 33.0, 0.0280, 2},
        {23, "Intel Corp.", 62.0, 0.0230, 2},
        {24, "Microsoft Corp.", 88.0, 0.0210, 2},
    };
    return list;
}

// Picks which third of the networks a retraining on this day affects: those whose id % 3 equals
// the result, 8 of the 24. It depends on the seed and the day alone, so callers can ask without
// generating anything.
int retrainedRemainder(std::uint64_t seed, DateTime day)
{
    return static_cast<int>(
        mix(seed ^ 0x5851F42D4C957F2Dull, static_cast<std::uint64_t>(day.days())) % 3);
}

DateTime defaultEndDate(DateTime today)
{
    // Today itself never counts. From a Monday this steps to Sunday, then Saturday, and stops at
    // Friday.
    DateTime d = addDays(dayOnly(today), -1);
    while (isWeekend(d))
        d = addDays(d, -1);
    return d;
}

std::vector<jet::TableSchema> demoSchemas()
{
    using jet::ColumnDef;
    // Two bytes a character: text("Name", 50) has size 100.
    auto text = [](const char *name, int chars) {
        return ColumnDef{name, ColumnType::Text, static_cast<std::uint16_t>(2 * chars)};
    };
    // Four columns here and thirteen from the loop below make the 17 cells of row in
    // generateDemoNetwork, which fills them by position. A change of order has to be made in both
    // places.
    std::vector<ColumnDef> stat = {{"id", ColumnType::Int32},
                                   {"Date", ColumnType::DateTime},
                                   {"Close", ColumnType::Double},
                                   text("Sign", 10)};
    for (const char *f :
         {"DailyProfit", "NetProfit", "TotalProfit", "TotalLoss", "TotalDeal", "ProfitPct",
          "HitRatio", "PosTrdRatio", "DealRatio", "MaxProfit", "MaxLoss", "AvgProfit", "AvgLoss"})
        stat.push_back({f, ColumnType::Double});
    jet::TableSchema idname{"IDname",
                            {{"ID", ColumnType::Int32},
                             text("Name", 50),
                             {"NewTraining", ColumnType::Bool},
                             {"NewTrainDate", ColumnType::DateTime}},
                            {}};
    idname.indexes.push_back(jet::IndexDef{"IDIDX", {0}, {true}, false, false});
    // The order is a contract with generateDemoNetwork, which sends rows to 0 STAT, 1 advice, 2
    // IDname and 3 Version.
    return {
        {"STAT", stat, {}},
        {"advice",
         {{"id", ColumnType::Int32}, text("Advice", 255), {"sortnr", ColumnType::Int32}},
         {}},
        idname,
        {"Version", {text("VerNo", 10)}, {}},
    };
}

// Text sizes above are Jet 4 byte lengths; the Jet 3 writer needs characters.
static std::vector<jet::TableSchema> schemasFor(jet::JetVersion version)
{
    auto schemas = demoSchemas();
    // Halving the byte length gives the characters back: 510 for Advice becomes 255.
    if (version == jet::JetVersion::Jet3)
        for (auto &s : schemas)
            for (auto &c : s.columns)
                if (c.type == ColumnType::Text)
                    c.size = static_cast<std::uint16_t>(c.size / 2);
    return schemas;
}

DemoSummary generateDemoNetwork(const DemoOptions &options, const DemoRowSink &sink)
{
    if (options.years < 1 || options.years > 200)
        throw std::invalid_argument("years must be between 1 and 200");
    DateTime last = dayOnly(options.end);
    while (isWeekend(last))
        last = addDays(last, -1);
    const auto endCivil = last.toCivil();
    // 29 February may not exist in the starting year, so the 28th stands in. An end of 2024-02-29
    // with one year gives 2023-02-28, and the day added below makes it 2023-03-01.
    int startDay = endCivil.day;
    if (endCivil.month == 2 && startDay == 29)
        startDay = 28;
    // The day after the same date years earlier, so that the span does not hold that date twice:
    // an end of 2024-06-14 with one year starts at 2023-06-15.
    DateTime first =
        addDays(DateTime::fromCivil(endCivil.year - options.years, endCivil.month, startDay), 1);
    while (isWeekend(first))
        first = addDays(first, 1);
    // The history runs from the anchor whatever the file's first day, so that every day a file
    // shows is the same in every file of the seed.
    const DateTime start = std::min(historyAnchor(), first);
    std::vector<DateTime> days;
    // Weekdays only. At least one year lies between first and last, so the list is never empty and
    // closes[0] below exists.
    for (DateTime d = start; d <= last; d = addDays(d, 1))
        if (!isWeekend(d))
            days.push_back(d);

    DemoSummary summary;
    summary.firstDay = first;
    summary.lastDay = last;
    summary.instruments = static_cast<int>(demoInstruments().size());

    // The retraining dates this file shows, oldest first.
    std::vector<DateTime> retrainings;
    // A date after the last day is ignored, as the file could not know of it yet.
    for (const DateTime d : options.retrainAt)
        if (dayOnly(d) <= last)
            retrainings.push_back(dayOnly(d));
    // Oldest first matters: the loop over these dates overwrites retrainedOn, which must end up
    // with the newest.
    std::sort(retrainings.begin(), retrainings.end());
    retrainings.erase(std::unique(retrainings.begin(), retrainings.end()), retrainings.end());
    std::vector<std::optional<DateTime>> retrainedOn(demoInstruments().size());

    std::vector<Value> row(17);
    std::vector<std::int64_t> closes(days.size());
    std::vector<int> positions(days.size()); // +1 BUY, -1 SELL: each day's signal
    for (const DemoInstrument &ins : demoInstruments()) {
        // A generator for each instrument, so its prices do not depend on how many draws the
        // others made.
        Random rnd(options.seed * 0x2545F4914F6CDD1Dull +
                   static_cast<std::uint64_t>(ins.id) * 7919);
        // In ticks: four decimals round to 1 tick (0.0001), otherwise to 100 ticks (0.01).
        const std::int64_t tickStep = ins.decimals == 4 ? 1 : 100; // Close rounded to its decimals
        // Ranges from -0.00016 to 0.00024 a day, so prices lean slightly upwards on average.
        const double drift = (rnd.uniform() - 0.4) * 0.0004;
        const double logStart = std::log(ins.startClose);
        double logPrice = logStart;
        int position = rnd.uniform() < 0.5 ? 1 : -1;
        // The network sees a little of the coming move: a new signal agrees with the next
        // day's move a bit more often than chance.
        double nextReturn = drift + ins.dailyVolatility * rnd.normal();
        // The draws for a day never look at the last day, so a file with a later end repeats the
        // earlier days exactly, as long as both start their history on the same day.
        for (std::size_t i = 0; i < days.size(); ++i) {
            // The move into today was drawn one step earlier, which is how a signal can peek at
            // tomorrow's. On the first day it is dropped and the price is the start level.
            const double ret = nextReturn;
            nextReturn = drift + ins.dailyVolatility * rnd.normal();
            // A slow pull back to the start level keeps 30 years of prices plausible.
            if (i > 0)
                logPrice += ret - 0.002 * (logPrice - logStart);
            // Working with logarithms keeps the price above zero. For two decimals, 118.504 scales
            // to 11850.4, rounds to 11850 and becomes 1185000 ticks, or 118.50.
            const double price = std::exp(logPrice);
            std::int64_t close = std::llround(price * static_cast<double>(ticksPerUnit) /
                                              static_cast<double>(tickStep)) *
                                 tickStep;
            // A price that rounds to zero is raised to one step; the first close is a divisor
            // later.
            closes[i] = std::max(close, tickStep);
            // Today's signal, which sets the position held into tomorrow.
            if (i > 0 && rnd.uniform() < 0.11)
                position = rnd.uniform() < 0.58 ? (nextReturn >= 0 ? 1 : -1) : -position;
            positions[i] = position;
        }

        // A retraining rewrites the past year's signals: of the days whose signal lost on the next
        // close, about half are turned. BUY (+1) before a fall from 16200 to 16150 gives -50, a
        // loss. The choice comes from mix and not from rnd, so it hangs on the seed, the
        // retraining, the network and the day. This must run before the statistics, which are
        // computed from the altered signals.
        for (const DateTime on : retrainings) {
            if (ins.id % 3 != retrainedRemainder(options.seed, on))
                continue;
            retrainedOn[static_cast<std::size_t>(ins.id - 1)] = on;
            const DateTime from = addDays(on, -365);
            // Every day before `on` has a next day: `on` is no later than the last day.
            for (std::size_t i = 0; i + 1 < days.size() && days[i] < on; ++i)
                if (days[i] >= from && positions[i] * (closes[i + 1] - closes[i]) < 0 &&
                    (mix(options.seed, static_cast<std::uint64_t>(on.days()),
                         static_cast<std::uint64_t>(ins.id),
                         static_cast<std::uint64_t>(days[i].days())) &
                     1) != 0)
                    positions[i] = -positions[i];
        }

        // Totals run from the start of the history, not from the first day shown. Losses are kept
        // as negative numbers, so maxLoss is a minimum.
        std::int64_t net = 0, totalProfit = 0, totalLoss = 0, maxProfit = 0, maxLoss = 0;
        // Deals start at 1 because a position is already open on the first day.
        std::int64_t deals = 1, tradingDays = 0, wins = 0, losses = 0, positiveDeals = 0;
        std::int64_t dealProfit = 0; // profit of the open deal so far
        const std::int64_t firstClose = closes[0];
        for (std::size_t i = 0; i < days.size(); ++i) {
            const std::int64_t close = closes[i];
            std::int64_t daily = 0;
            if (i > 0) {
                // Yesterday's signal earns today's move: SELL (-1) over a fall from 16200 to 16150
                // makes +50 ticks, or 0.005.
                daily = positions[i - 1] * (close - closes[i - 1]);
                ++tradingDays;
                net += daily;
                dealProfit += daily;
                if (daily > 0) {
                    ++wins;
                    totalProfit += daily;
                    maxProfit = std::max(maxProfit, daily);
                } else if (daily < 0) {
                    ++losses;
                    totalLoss += daily;
                    maxLoss = std::min(maxLoss, daily);
                }
                // A changed signal ends the deal at today's close. Today's result was added above,
                // so it belongs to the deal that ends, and the new one starts from zero.
                if (positions[i] != positions[i - 1]) {
                    if (dealProfit > 0)
                        ++positiveDeals;
                    ++deals;
                    dealProfit = 0;
                }
            }
            // Skipped only after the totals are updated, so the first row shown already carries
            // the earlier history.
            if (days[i] < first)
                continue;
            const double td = static_cast<double>(tradingDays);
            // The same row is refilled for every day; a sink that keeps rows has to copy them.
            row[0] = std::int64_t{ins.id};
            row[1] = days[i];
            row[2] = money(close);
            row[3] = std::string(positions[i] > 0 ? "BUY" : "SELL");
            row[4] = money(daily);
            row[5] = money(net);
            row[6] = money(totalProfit);
            row[7] = money(totalLoss);
            row[8] = static_cast<double>(deals);
            // A fraction of the first close in the history: 0.05 means five percent.
            row[9] = static_cast<double>(net) / static_cast<double>(firstClose);
            // No trading day has passed on the very first day of the history, hence the guard
            // against dividing by zero here and in row[12].
            row[10] = tradingDays > 0 ? static_cast<double>(wins) / td : 0.0;
            // The open deal counts as positive while it is in profit: 3 closed winners and a
            // winning open deal out of 8 deals give 4 / 8 = 0.5. Deals is at least 1.
            row[11] = static_cast<double>(positiveDeals + (dealProfit > 0 ? 1 : 0)) /
                      static_cast<double>(deals);
            row[12] = tradingDays > 0 ? static_cast<double>(deals) / td : 0.0;
            row[13] = money(maxProfit);
            row[14] = money(maxLoss);
            row[15] = wins > 0 ? money(totalProfit) / static_cast<double>(wins) : 0.0;
            row[16] = losses > 0 ? money(totalLoss) / static_cast<double>(losses) : 0.0;
            sink(0, row);
            ++summary.statRows;
        }
    }

    // Two draws for each network and none that depends on dates, so the advice of a seed is the
    // same whatever period is asked for.
    Random rnd(options.seed ^ 0xA0761D6478BD642Full);
    std::vector<Value> advice(3);
    const std::size_t templateCount = std::size(adviceTemplates);
    for (const DemoInstrument &ins : demoInstruments()) {
        const int lines = rnd.between(3, 6);
        // Lines are taken in sequence from here, wrapping round: offset 6 with 4 lines uses
        // templates 6, 7, 0 and 1. At most 6 of the 8 are used, so a network gets no line twice.
        const std::size_t offset = rnd.next() % templateCount;
        for (int k = 0; k < lines; ++k) {
            advice[0] = std::int64_t{ins.id};
            advice[1] = std::string(
                adviceTemplates[(offset + static_cast<std::size_t>(k)) % templateCount]);
            advice[2] = std::int64_t{(k + 1) * 10};
            sink(1, advice);
            ++summary.adviceRows;
        }
    }

    // Each network is trained again every eight weeks, the 24 spread evenly over them, and counts
    // as newly trained for a week after: three at a time, whatever the last day, and a training
    // keeps its date in every later file of the seed.
    std::vector<int> order;
    for (const DemoInstrument &ins : demoInstruments())
        order.push_back(ins.id);
    Random shuffle(options.seed ^ 0x8EBC6AF09C88C6E3ull);
    // A Fisher-Yates shuffle: each place from the last down swaps with one at or below it. It
    // needs a non-empty list, since size() - 1 would wrap.
    for (std::size_t i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[shuffle.next() % (i + 1)]);
    const auto shift = static_cast<std::int64_t>(shuffle.next() % trainingPeriod);
    std::vector<Value> idname(4);
    for (const DemoInstrument &ins : demoInstruments()) {
        const auto position = static_cast<std::int64_t>(
            std::find(order.begin(), order.end(), ins.id) - order.begin());
        // Spreads the places in the shuffled order over the 56 days: 0, 1, 2 and 3 give offsets 0,
        // 2, 4 and 7, so three fall in each week.
        const std::int64_t offset = position * trainingPeriod / 24;
        // Days since the last scheduled training, 0 to 55. The second modulo handles a negative
        // sum: -5 % 56 is -5, and adding 56 gives 51. A day later this is one more, so the
        // training date itself stays put until the next one is due.
        const std::int64_t since =
            ((last.days() + shift - offset) % trainingPeriod + trainingPeriod) % trainingPeriod;
        DateTime trained = addDays(last, -since);
        const auto &retrained = retrainedOn[static_cast<std::size_t>(ins.id - 1)];
        // A requested retraining replaces the scheduled date only when it is newer. It is never
        // after the last day, so age cannot be negative.
        if (retrained && *retrained > trained)
            trained = *retrained;
        const std::int64_t age = last.days() - trained.days();
        // Seeded by the network and its training date, not by the last day, so later files show
        // the same time for the same training. The draw is in seconds, from 08:00 to 18:00.
        Random hour(options.seed * 31 + static_cast<std::uint64_t>(ins.id) * 977 +
                    static_cast<std::uint64_t>(trained.days()));
        idname[0] = std::int64_t{ins.id};
        idname[1] = std::string(ins.name);
        // True on the training day and the six days after it.
        idname[2] = age < 7;
        idname[3] = DateTime{trained.msecs + hour.between(8 * 3600, 18 * 3600) * 1000ll};
        sink(2, idname);
    }
    const std::vector<Value> version = {std::string("1.100")};
    sink(3, version);
    return summary;
}

std::vector<jet::Table> makeDemoTables(const DemoOptions &options, DemoSummary *summary)
{
    std::vector<jet::Table> tables;
    for (const auto &s : demoSchemas()) {
        // Built in schema order, so the table number passed to the sink is an index into tables.
        tables.emplace_back(s.name, s.columns);
        for (const auto &ix : s.indexes)
            tables.back().addIndex(ix);
    }
    std::vector<Value> copy;
    const DemoSummary result =
        generateDemoNetwork(options, [&](std::size_t t, std::span<const Value> row) {
            // The span shows a buffer the generator refills, so the row is copied into a vector
            // before it is appended.
            copy.assign(row.begin(), row.end());
            tables[t].appendRow(copy);
        });
    if (summary)
        *summary = result;
    return tables;
}

DemoSummary writeDemoNetwork(const std::string &path, jet::JetVersion version,
                             const DemoOptions &options)
{
    jet::WriteOptions writeOptions;
    // The file's own date: the evening of its last day, so that a file is the same for the same
    // options.
    writeOptions.creationDate = DateTime{dayOnly(options.end).msecs + 18 * 3600 * 1000ll};
    // Uses the sizes fitted to the version, with the tables in the same order as demoSchemas, so
    // the numbers given to the sink match the writer's.
    jet::JetWriter writer(path, version, schemasFor(version), writeOptions);
    const DemoSummary summary = generateDemoNetwork(
        options, [&](std::size_t t, std::span<const Value> row) { writer.appendRow(t, row); });
    // Comes after the last row; an exception from the generator or from appendRow leaves before
    // it, and the file is not completed.
    writer.finish();
    return summary;
}

} // namespace korvane::demo
