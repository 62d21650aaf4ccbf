#pragma once

#include "instrument/logic/signalsummary.h"
#include "instrument/logic/stopadvice.h"
#include "jet/query.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace korvane::instrument::trust {

// The fields of one STAT row that the trust figures read. `advisor` holds the five fields the
// stop-level computation reads, so that every historical row goes through the same function as
// the newest one in the window.
struct TrustRow {
    QDate date;                      // invalid when the row has no date
    QString sign;                    // Sign as read; its first character is the signal letter
    std::optional<double> netProfit; // the equity curve
    StopAdviceRow advisor;           // Close, DailyProfit, AvgProfit, AvgLoss, HitRatio

    QString letter() const { return signalLetter(sign); }
};

// The rows of a statistics result (the instrument's STAT rows, oldest first), looked up by field
// name without regard to case, with each row's date as the selection read it (dates[r]). A field
// the result lacks reads as empty in every row.
std::vector<TrustRow> trustRows(const jet::ResultSet &stat, const std::vector<QDate> &dates);

} // namespace korvane::instrument::trust
