#pragma once

#include "core/formats.h"
#include "instrument/logic/signalsummary.h"
#include "instrument/logic/windowkind.h"
#include "jet/value.h"
#include "netfile/networkfile.h"

#include <QDate>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace korvane::instrument {

// What changed for one instrument from an older network file to a newer one.
struct InstrumentChange {
    int id = 0;
    WindowKind window = WindowKind::Cur;
    QString name; // the display name in the newer file

    // IDname's Name in each file; none without a row.
    std::optional<QString> oldName, newName;

    // The newest row's signal and date in each file.
    std::optional<Signal> oldSignal, newSignal;
    QDate oldNewest, newNewest;

    // Dates the newer file holds and the older lacks, wherever they lie, and the other way round;
    // the earliest of each.
    int daysAdded = 0;
    QDate firstAdded;
    int daysDropped = 0;
    QDate firstDropped;

    // IDname's NewTraining and NewTrainDate in each file (false and null without a row).
    bool oldNewTraining = false, newTraining = false;
    jet::Value oldNewTrainDate, newTrainDate;

    bool adviceChanged = false;

    // History rewritten: dates present in both files whose rows differ in any field.
    int rewrittenDays = 0;
    QDate firstRewritten;

    bool flipped() const { return oldSignal && newSignal && *oldSignal != *newSignal; }
    bool nameChanged() const { return oldName != newName; }
    bool trainingFlagChanged() const { return oldNewTraining != newTraining; }
    bool trainDateChanged() const { return jet::compareValues(oldNewTrainDate, newTrainDate) != 0; }
    // The newer file announces a training the older did not: the flag newly set, or set in both
    // with another date.
    bool newlyTrained() const { return newTraining && (!oldNewTraining || trainDateChanged()); }
    bool changed() const
    {
        return flipped() || oldSignal.has_value() != newSignal.has_value() || nameChanged() ||
               daysAdded > 0 || daysDropped > 0 || trainingFlagChanged() || trainDateChanged() ||
               adviceChanged || rewrittenDays > 0;
    }
};

struct NetworkDiff {
    std::vector<InstrumentChange> instruments; // all 24, in the board's order
    // Version.VerNo of each file as the new-version check reads it; none without a value.
    std::optional<std::string> oldVersion, newVersion;

    bool versionChanged() const { return oldVersion != newVersion; }
    bool identical() const;
};

// Compares two opened files instrument by instrument, from the same selection the windows show.
// Neither file is written.
NetworkDiff compareNetworkFiles(netfile::NetworkFile &older, netfile::NetworkFile &newer);

// One line per change, for a person ("DAX 40 (Indx): signal BUY -> SELL; 1 day added; ..."), only
// what changed, the file's version first; "No changes." when nothing did. Dates in the locale's
// short form, or as writeDate puts them.
QString diffText(const NetworkDiff &diff, const QLocale &locale = QLocale(),
                 const core::DateWriter &writeDate = {});

} // namespace korvane::instrument
