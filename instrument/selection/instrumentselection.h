#pragma once

#include "instrument/chartlogic/chartoperations.h"
#include "instrument/logic/signalruns.h"
#include "instrument/logic/signalsummary.h"
#include "instrument/logic/windowkind.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/selection/stopadvicereading.h"
#include "jet/query.h"
#include "jet/recordset.h"
#include "netfile/networkfile.h"
#include "netfile/startupdecisions.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace korvane::instrument {

// Everything a selection of instrument `id` in a window of kind `window` shows, worked out once
// from the network file with no window: the instrument window draws it, the main window's menu
// entries ask for it, korvane-report prints it. Each part is worked out whatever became of the
// parts before it; a part that could not be worked out says why, and what needs it is missing.
struct InstrumentSelection {
    int id = 0;
    WindowKind window = WindowKind::Cur;
    std::optional<QString> name; // Name of the IDname row; none when IDname has no row for id
    QString displayName;         // what the board, comparison, trust sheet and report call it
    std::optional<netfile::Training> training; // IDname's training fields; none without a row

    // The two grids: their queries and rows, and the statistics grid's formats afterwards (its
    // cells' texts: instrument/data/statcells).
    std::string statQuery;             // Data1's source
    std::string adviceQuery;           // Data2's source
    jet::ResultSet stat;               // the instrument's STAT rows, oldest first
    jet::ResultSet advice;             // its advice lines in sortnr order
    QString statFailure;               // why the statistics query could not run; "" when it ran
    QString adviceFailure;             // why the advice query could not run; "" when it ran
    std::size_t rows = 0;              // the instrument's STAT rows
    int pricePlaces = 2;               // the decimals its prices have (amounts beyond the design)
    StatGridFormats formats{};         // TDBGridS1's number formats once the selection is shown
    QStringList adviceLines;           // TDBGridS2's cells in sortnr order
    std::vector<QDate> rowDates;       // each STAT row's Date; invalid where it has none
    std::vector<SignalRun> signalRuns; // the signal's runs through the rows, oldest first

    // The net-profit chart (when asked for).
    NetProfitSeries chart;

    // The signal summary of the newest row: its date, close and Sign as read, and the captions,
    // colour, signal letter and next signal date worked out from them.
    std::optional<SignalRow> newestRow;
    std::optional<SignalSummary> summary;
    QString summaryFailure; // why there is no summary; "" when there is one

    // The stop-profit / stop-loss advice for the summary's signal letter: its query, the levels
    // (S and A as currency, R) of both halves and why they cannot be worked out, if so. None
    // without a summary.
    std::optional<StopAdviceReading> stop;
    std::array<QString, 4> stopLines; // Panel3D8(0..3), "" for a panel left empty
    QString stopProblem;              // why the stop levels cannot be worked out, or ""

    // Why the instrument cannot be shown: the first query that failed, no STAT rows, or a
    // summary that could not be read; "" when all is well.
    QString problem;

    bool shown() const { return problem.isEmpty(); }
    // The newest signal, "BUY" or "SELL"; none without a summary.
    std::optional<Signal> signal() const
    {
        return summary ? std::optional<Signal>(summary->signal) : std::nullopt;
    }
};

struct SelectionOptions {
    QLocale locale = QLocale(); // dates and numbers of every text
    bool chart = true;          // fill chart (the window, a picture of the chart)
};

// SelectInstrument(id) in a window of kind `kind`, with no window: the statistics and advice
// queries, the net-profit chart, the signal summary from the newest row and ShowStopAdvice with
// its letter. Never throws for what the file holds.
InstrumentSelection computeSelection(netfile::NetworkFile &file, WindowKind kind, int id,
                                     const SelectionOptions &options = {});

// The three fields ShowSignalSummary reads ("date", "close", "sign") of the current row.
// Throws jet::RecordsetError when there is no current row.
SignalRow readSignalRow(const jet::Recordset &rows);

// Name of the IDname row for id, found by an equality seek on idnameSet's index (IDIDX); none
// when there is no such row or its Name has no value. Moves idnameSet.
std::optional<QString> instrumentName(jet::Recordset &idnameSet, int id);

// What the window says when an instrument has no STAT rows, and when its selection failed.
QString noStatisticsText(int id);
QString selectionFailedText(int id, const QString &why);

} // namespace korvane::instrument
