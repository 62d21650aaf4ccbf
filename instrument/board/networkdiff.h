#pragma once

#include "instrument/logic/signalsummary.h"
#include "instrument/logic/windowkind.h"
#include "netfile/networkfile.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace korvane::instrument {

// What changed for one instrument from an older network file to a newer one.
struct InstrumentChange {
    int id = 0;
    WindowKind window = WindowKind::Cur;
    QString name;

    // The newest row's signal and date in each file.
    std::optional<Signal> oldSignal, newSignal;
    QDate oldNewest, newNewest;

    int daysAdded = 0;   // rows of the newer file dated after the older file's newest row
    int daysDropped = 0; // dates of the older file the newer one no longer holds

    // NewTraining or NewTrainDate differ; the newer file's values as the new-training list
    // shows them.
    bool newlyTrained = false;
    bool newTraining = false;
    QString newTrainDate;

    bool adviceChanged = false;

    // History rewritten: dates present in both files whose rows differ in any field.
    int rewrittenDays = 0;
    QDate firstRewritten;

    bool flipped() const { return oldSignal && newSignal && *oldSignal != *newSignal; }
    bool changed() const
    {
        return flipped() || daysAdded > 0 || daysDropped > 0 || newlyTrained || adviceChanged ||
               rewrittenDays > 0 || oldSignal.has_value() != newSignal.has_value();
    }
};

struct NetworkDiff {
    std::vector<InstrumentChange> instruments; // all 24, in the board's order
    bool identical() const;
};

// Compares two opened files instrument by instrument, from the same selection the windows show.
// Neither file is written.
NetworkDiff compareNetworkFiles(netfile::NetworkFile &older, netfile::NetworkFile &newer);

// One line per change, for a person ("DAX 40: signal BUY -> SELL; 1 day added; ..."), only the
// instruments that changed; "No changes." when none did. Dates in the locale's short form.
QString diffText(const NetworkDiff &diff, const QLocale &locale = QLocale());

} // namespace korvane::instrument
