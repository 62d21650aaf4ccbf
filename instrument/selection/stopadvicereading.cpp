/*
 * Reads the advisor's row for an instrument and turns it into stop levels. Failures while reading
 * and problems found by the advisor both end in the reading's problem text, so callers have one
 * place to look.
 */
#include "instrument/selection/stopadvicereading.h"

#include "instrument/data/instrumentqueries.h"
#include "jet/query.h"
#include "jet/recordset.h"

namespace korvane::instrument {

namespace {

// Needs at least one row, as it reads row 0. A missing column throws, while a cell without a
// number gives an empty optional for the advisor to deal with.
std::optional<double> numberField(const jet::ResultSet &rows, const char *name)
{
    const int column = rows.columnIndex(name);
    if (column < 0)
        throw jet::RecordsetError(std::string("the advisor's query has no field ") + name);
    return jet::toNumber(rows.value(0, static_cast<std::size_t>(column)));
}

} // namespace

std::array<QString, 4> StopAdviceReading::lines() const
{
    std::array<QString, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = advice.panels[i].value_or(QString());
    return texts;
}

StopAdviceReading readStopAdvice(const jet::Database &db, int id, const QString &letter,
                                 JoinerSet joiners, const QLocale &locale)
{
    StopAdviceReading reading;
    reading.query = stopAdviceQueryText(id);
    // Stays empty when the query finds no rows; the advisor is still called and decides what that
    // means.
    std::optional<StopAdviceRow> newest;
    try {
        const jet::ResultSet rows = jet::executeQuery(db, reading.query);
        if (rows.rowCount() > 0)
            newest = StopAdviceRow{numberField(rows, stopAdviceFieldNames[0]),
                                   numberField(rows, stopAdviceFieldNames[1]),
                                   numberField(rows, stopAdviceFieldNames[2]),
                                   numberField(rows, stopAdviceFieldNames[3]),
                                   numberField(rows, stopAdviceFieldNames[4])};
    } catch (const std::exception &e) {
        // Also catches the missing field thrown by numberField. The reading goes back with its
        // query text but with no panels written.
        reading.problem = QStringLiteral("The stop levels cannot be worked out: %1.")
                              .arg(QString::fromUtf8(e.what()));
        return reading;
    }
    reading.advice = computeStopAdvice(newest, letter, joiners, locale);
    if (reading.advice.problem)
        reading.problem = reading.advice.problem->message();
    return reading;
}

} // namespace korvane::instrument
