/*
 * Checks how a column of Sign texts is cut into runs of equal signal, each holding its signal,
 * first row and number of rows. One parameterised test compares the whole list of runs for each
 * case.
 */
#include "instrument/logic/signalruns.h"

#include <gtest/gtest.h>

using namespace korvane::instrument;

namespace korvane::instrument {

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// SignalRun to be used in failure messages.
void PrintTo(const SignalRun &r, std::ostream *os)
{
    *os << (r.signal == Signal::Buy ? "BUY" : "SELL") << " from row " << r.first << ", " << r.rows
        << " rows";
}

} // namespace korvane::instrument

namespace {

struct RunsCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    QStringList signs;
    std::vector<SignalRun> runs;
};

class SignalRuns : public testing::TestWithParam<RunsCase> {};

TEST_P(SignalRuns, FollowTheWindowsReadingOfSign)
{
    EXPECT_EQ(signalRuns(GetParam().signs), GetParam().runs);
}

constexpr Signal buy = Signal::Buy;
constexpr Signal sell = Signal::Sell;

INSTANTIATE_TEST_SUITE_P(
    Cases, SignalRuns,
    testing::Values(
        RunsCase{"NoRows", {}, {}},
        RunsCase{"OneSignalThroughout", {"B", "BUY", "B"}, {{buy, 0, 3}}},
        // An empty or unknown Sign is SELL, as in the window: it neither breaks nor starts a run.
        RunsCase{"EmptyAndUnknownAreSell", {"S", "", "X", "SELL"}, {{sell, 0, 4}}},
        RunsCase{
            "EmptySignChangesABuy", {"B", "B", "", "B"}, {{buy, 0, 2}, {sell, 2, 1}, {buy, 3, 1}}},
        RunsCase{"CaseAndBlanksCount", {"B", "b", " B"}, {{buy, 0, 1}, {sell, 1, 2}}},
        RunsCase{"ChangeOnTheNewestRow", {"S", "S", "S", "B"}, {{sell, 0, 3}, {buy, 3, 1}}}),
    [](const testing::TestParamInfo<RunsCase> &p) { return p.param.name; });

} // namespace
