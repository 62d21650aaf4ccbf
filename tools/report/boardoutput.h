#pragma once

#include "instrument/board/networkdiff.h"
#include "instrument/board/signalboard.h"

#include <QLocale>
#include <QString>
#include <string>
#include <vector>

namespace korvane::report {

// The Signal Board as aligned text: the headings, then a line per instrument with the cells the
// window shows, in the locale's forms.
QString boardText(const std::vector<instrument::BoardRow> &rows, const QLocale &locale = QLocale());

// One JSON object per instrument and line, the same in every locale: id, window, name, date,
// time, signal, close, nextSignalDate, stopProfit, stopProfitAgain, stopLoss, stopLossAgain,
// stopProblem, tradingDaysLate, lateness (latenessName), rowsSinceChange, signalEverChanged, net5,
// net20, net250, hitRatio, newTraining, newTrainDate, problem.
std::string boardJsonLines(const std::vector<instrument::BoardRow> &rows);

// One JSON object per changed instrument and line (the members the README lists), after a line
// naming the file's versions when they differ.
std::string diffJsonLines(const instrument::NetworkDiff &diff);

} // namespace korvane::report
