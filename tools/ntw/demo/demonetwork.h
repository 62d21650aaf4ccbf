#pragma once

#include "jet/jetwriter.h"
#include "jet/table.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// A realistic demo network file: 24 instruments, weekday closes as random walks and the simulated
// trading of a network that follows a persistent BUY/SELL signal, one position of one unit.
//
// A seed's history starts on 1970-01-01 (a file whose first day lies earlier starts there) and a
// file shows its last `years` of it: files of one seed share every day they both show, as a
// vendor's daily files do, whatever their last days.
//
// Statistics of STAT, per instrument, as of each row's day (day 0 is the history's first day and
// trades nothing; a "trading day" is every later day):
//
//   DailyProfit  position of the day before (+1 BUY, -1 SELL) x (Close - previous Close)
//   NetProfit    running sum of DailyProfit (exact: all money is kept in whole ten-thousandths)
//   TotalProfit  sum of the winning days' DailyProfit (>= 0)
//   TotalLoss    sum of the losing days' DailyProfit, negative (NetProfit = TotalProfit +
//                TotalLoss)
//   TotalDeal    deals so far: the first position plus every change of sign
//   ProfitPct    NetProfit / the history's first Close
//   HitRatio     winning days / trading days
//   PosTrdRatio  deals whose profit so far is positive / TotalDeal
//   DealRatio    TotalDeal / trading days
//   MaxProfit    largest DailyProfit so far (>= 0); MaxLoss smallest DailyProfit so far (<= 0)
//   AvgProfit    TotalProfit / winning days; AvgLoss TotalLoss / losing days (negative); 0 when
//                there is no such day
// Ratios are 0 while there is no trading day.
//
// IDname: every network is trained again every eight weeks, the 24 spread over them, and counts
// as newly trained for a week (three at a time); advice: a few lines a network, by the seed alone.
//
// Retraining (DemoOptions::retrainAt): a file whose last day is on or after a retraining date D
// shows a third of the networks retrained on D, as a vendor's file does after retraining: the
// instruments whose id leaves the remainder retrainedRemainder(seed, D) when divided by 3 (8 of
// the 24). Their signals on the days within 365 days before D that lost the next day (the position
// times the next move of the close below 0) are flipped, each with a chance of one in two drawn
// from the seed, D, the id and the day, and every statistic is worked out again from the signals
// so changed; closes and the signals from D on stay. IDname dates their training D unless the
// regular training is later, and NewTraining holds for a week after. Several dates apply in turn,
// each to the history the earlier ones left. A file whose last day lies before every date is the
// file without them.
namespace korvane::demo {

struct DemoInstrument {
    int id;
    const char *name;
    double startClose;
    double dailyVolatility; // standard deviation of the daily log return
    int decimals;           // of Close
};

// The 24 instruments, ids 1..24.
const std::vector<DemoInstrument> &demoInstruments();

struct DemoOptions {
    jet::DateTime end; // last day; moved back to a weekday
    int years = 2;     // trading days start this many years before end
    std::uint64_t seed = 1;
    std::vector<jet::DateTime> retrainAt; // days the networks are retrained, in any order
};

// 0, 1 or 2: the instruments retrained on day are those whose id leaves this remainder by 3.
int retrainedRemainder(std::uint64_t seed, jet::DateTime day);

struct DemoSummary {
    int instruments = 0;
    std::size_t statRows = 0;
    std::size_t adviceRows = 0;
    jet::DateTime firstDay, lastDay;
};

// Yesterday, or the last weekday before it when yesterday is a Saturday or Sunday.
jet::DateTime defaultEndDate(jet::DateTime today);

// Tables in file order: STAT, advice, IDname (with index IDIDX on its key field ID), Version.
std::vector<jet::TableSchema> demoSchemas();

// Feeds every row to sink (table position in demoSchemas(), values). Deterministic for a seed.
using DemoRowSink = std::function<void(std::size_t table, std::span<const jet::Value> row)>;
DemoSummary generateDemoNetwork(const DemoOptions &options, const DemoRowSink &sink);

// The demo network as in-memory tables.
std::vector<jet::Table> makeDemoTables(const DemoOptions &options, DemoSummary *summary = nullptr);

// Streams the demo network straight into a file.
DemoSummary writeDemoNetwork(const std::string &path, jet::JetVersion version,
                             const DemoOptions &options);

} // namespace korvane::demo
