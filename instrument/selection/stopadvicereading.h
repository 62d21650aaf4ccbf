#pragma once

#include "instrument/logic/stopadvice.h"
#include "instrument/logic/windowtraits.h"
#include "jet/table.h"

#include <QLocale>
#include <QString>
#include <string>

namespace korvane::instrument {

// ShowStopAdvice with no window: the advisor's query on the network database, the newest row's
// five fields and the levels worked out from them.
struct StopAdviceReading {
    std::string query; // the query text sent
    StopAdvice advice; // panels written and the advisor's own problem, if any
    QString problem;   // why the levels cannot be worked out (query failure included); "" if none

    // The four panel texts in order, "" for a panel left empty.
    std::array<QString, 4> lines() const;
};

// Runs stopAdviceQueryText(id) on db and the advisor on its first row with letter (compared
// case-sensitively with "B" and "S"). Never throws: a query that cannot run is a problem.
StopAdviceReading readStopAdvice(const jet::Database &db, int id, const QString &letter,
                                 JoinerSet joiners, const QLocale &locale = QLocale());

} // namespace korvane::instrument
