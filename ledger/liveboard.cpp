/*
 * Joins two sources for each board row: the days the ledger recorded for its id, and the rows the
 * file gives now for the same id and window.
 */
#include "ledger/liveboard.h"

#include "instrument/live/livefigures.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trust/trustrows.h"

namespace korvane::ledger {

void fillLiveColumns(std::vector<instrument::BoardRow> &rows, const Ledger &ledger,
                     netfile::NetworkFile &file)
{
    instrument::SelectionOptions options;
    options.chart = false;
    for (instrument::BoardRow &row : rows) {
        if (!row.problem.isEmpty())
            continue;
        const std::vector<instrument::live::PublishedDay> days = ledger.days(row.id);
        // Tested before the selection is worked out, so a row without recorded days costs no
        // computation and keeps its figures as they were.
        if (days.empty())
            continue;
        const instrument::InstrumentSelection s =
            instrument::computeSelection(file, row.window, row.id, options);
        const instrument::live::LiveFigures f =
            instrument::live::liveFigures(days, instrument::trust::trustRows(s.stat, s.rowDates));
        row.liveHitRatio = f.hitRatio.published;
        row.rewrittenCount = static_cast<int>(f.rewrites.size());
    }
}

} // namespace korvane::ledger
