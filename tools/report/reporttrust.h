#pragma once

#include "instrument/selection/instrumentselection.h"
#include "instrument/trust/trustsheet.h"

#include <QLocale>
#include <QString>
#include <string>

namespace korvane::report {

// One instrument's trust sheet as text: a heading, the summary lines the trust view shows and the
// month table (a line per year, the twelve months and the year's total). Ends in a blank line.
QString trustText(const instrument::InstrumentSelection &s, const instrument::trust::TrustSheet &t,
                  const QLocale &locale);

// The same figures as one JSON object on one line, the same in every locale: id, name, window,
// rows, summary (the text lines), drawdowns (count, worst, longest, current, and all of them
// oldest first), months (per year: year, months as twelve numbers or null, total; best, worst),
// rolling (the win rates and net profits), signals and stops (the summary, the shares reached
// within 1 and 5 days, each row's levels and outcome, and the rows without levels with why).
std::string trustJson(const instrument::InstrumentSelection &s,
                      const instrument::trust::TrustSheet &t);

} // namespace korvane::report
