#pragma once

#include "instrument/live/livefigures.h"
#include "instrument/selection/instrumentselection.h"

#include <QLocale>
#include <QString>
#include <string>

namespace korvane::report {

// One instrument's live record as text: a heading, the verdict, the figures as published beside
// the file's, and the signals changed later. Ends in a blank line.
QString liveText(const instrument::InstrumentSelection &s, const instrument::live::LiveFigures &f,
                 const QLocale &locale);

// The same as one JSON object on one line, the same in every locale: id, name, window, recorded,
// first, last, judged, awaiting, missing (dates), hitRatio, netProfit and the four stop shares
// (each {published, file, difference}; stops null without levels), rewrites ({date, published,
// now}) and the verdict in the C locale.
std::string liveJson(const instrument::InstrumentSelection &s,
                     const instrument::live::LiveFigures &f);

} // namespace korvane::report
