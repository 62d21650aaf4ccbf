#pragma once

#include "core/currency.h"
#include "instrument/logic/signalsummary.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace korvane::instrument::live {

// What one network file published for an instrument's newest day, as the window showed it then:
// the ledger keeps one for every instrument and day.
struct PublishedDay {
    int id = 0;
    QDate date;                   // the instrument's newest row
    std::optional<Signal> signal; // none when the row gave no signal summary
    std::optional<double> close;
    QDate nextSignalDate;
    // Stop profit, its again level, stop loss, its again level (the S and A of the stop lines);
    // none where they could not be worked out.
    std::array<std::optional<core::Currency>, 4> stops;
    QByteArray adviceDigest; // of the advice lines, to tell when they changed
    QDate fileNewest;        // the newest date of the file it came from
    QString fileVersion;     // that file's VerNo, "" without one

    bool operator==(const PublishedDay &) const = default;
};

} // namespace korvane::instrument::live
