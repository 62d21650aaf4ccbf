/*
 * Copies a statistics result into TrustRow values, one per result row and in the same order.
 * Column positions are looked up once by name before the loop, and a column that is not there
 * keeps the position -1, which number turns into an empty value.
 */
#include "instrument/trust/trustrows.h"

#include "jet/qtvalue.h"

#include <string>

namespace korvane::instrument::trust {

namespace {

// The column of name in stat, or -1.
int column(const jet::ResultSet &stat, const char *name)
{
    return stat.columnIndex(name);
}

std::optional<double> number(const jet::ResultSet &stat, std::size_t row, int col)
{
    // Must come before the cast, which would turn -1 into a huge index.
    if (col < 0)
        return std::nullopt;
    return jet::toNumber(stat.value(row, static_cast<std::size_t>(col)));
}

} // namespace

std::vector<TrustRow> trustRows(const jet::ResultSet &stat, const std::vector<QDate> &dates)
{
    const int sign = column(stat, "Sign");
    const int net = column(stat, "NetProfit");
    // StopAdviceRow is filled by position below, so the order of stopAdviceFieldNames and that of
    // its fields must agree.
    const int close = column(stat, stopAdviceFieldNames[0]);
    const int daily = column(stat, stopAdviceFieldNames[1]);
    const int avgProfit = column(stat, stopAdviceFieldNames[2]);
    const int avgLoss = column(stat, stopAdviceFieldNames[3]);
    const int hitRatio = column(stat, stopAdviceFieldNames[4]);

    std::vector<TrustRow> rows;
    rows.reserve(stat.rowCount());
    for (std::size_t r = 0; r < stat.rowCount(); ++r) {
        TrustRow row;
        // With fewer dates than rows, the remaining rows keep an invalid date.
        if (r < dates.size())
            row.date = dates[r];
        if (sign >= 0) {
            const jet::Value v = stat.value(r, static_cast<std::size_t>(sign));
            // A Sign that holds no string leaves the sign empty.
            if (const auto *text = std::get_if<std::string>(&v))
                row.sign = QString::fromStdString(*text);
        }
        row.netProfit = number(stat, r, net);
        row.advisor = StopAdviceRow{number(stat, r, close), number(stat, r, daily),
                                    number(stat, r, avgProfit), number(stat, r, avgLoss),
                                    number(stat, r, hitRatio)};
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace korvane::instrument::trust
