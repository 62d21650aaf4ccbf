#pragma once

#include "instrument/logic/signalsummary.h"
#include "instrument/logic/stopadvice.h"
#include "instrument/logic/windowkind.h"
#include "jet/query.h"
#include "jet/recordset.h"
#include "netfile/networkfile.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace korvane::instrument {

// The texts an instrument window shows once SelectInstrument has run for id, worked out from the
// same queries and functions as the window, with no window.
struct InstrumentSelection {
    int id = 0;
    WindowKind window = WindowKind::Cur;
    std::optional<QString> name; // Name of the IDname row; none when IDname has no row for id
    std::size_t rows = 0;        // the instrument's STAT rows
    // Why nothing could be shown (no STAT rows, a query that failed); "" when all is well. When
    // set, summary is none and the stop lines are empty.
    QString problem;
    std::optional<SignalSummary> summary; // Frame1, TDBGridS2 and Frame3D5 captions
    std::array<QString, 4> stopLines;     // Panel3D8(0..3), "" for a panel left empty
    QString stopProblem;                  // why the stop levels cannot be worked out, or ""
    QStringList adviceLines;              // TDBGridS2's cells in sortnr order
    std::vector<QStringList> statRows;    // TDBGridS1's rows, 16 texts each (when asked for)

    // The same in values, for machines: the statistics query's rows in grid order (they point
    // into the file's tables, so they live as long as it is open; the newest row is the last)
    // and the halves of the stop advice that were worked out (currency levels).
    jet::ResultSet stat;
    std::optional<StopHalf> stopProfit;
    std::optional<StopHalf> stopLoss;

    bool shown() const { return problem.isEmpty(); }
};

// The three fields ShowSignalSummary reads ("date", "close", "sign") of the current row.
// Throws jet::RecordsetError when there is no current row.
SignalRow readSignalRow(const jet::Recordset &rows);

// Name of the IDname row for id, found by an equality seek on idnameSet's index (IDIDX); none
// when there is no such row or its Name has no value. Moves idnameSet.
std::optional<QString> instrumentName(jet::Recordset &idnameSet, int id);

// What the window says when an instrument has no STAT rows, and when its selection failed.
QString noStatisticsText(int id);
QString selectionFailedText(int id, const QString &why);

// SelectInstrument(id) in window `kind` with no window: the statistics and advice queries, the
// signal summary from the newest row, ShowStopAdvice with its letter, and (withStatRows) every
// statistics row as the grid formats it after the selection. Never throws.
InstrumentSelection selectInstrumentTexts(netfile::NetworkFile &file, WindowKind kind, int id,
                                          const QLocale &locale = QLocale(),
                                          bool withStatRows = true);

} // namespace korvane::instrument
