#pragma once

#include "jet/recordset.h"
#include "jet/value.h"
#include "netfile/notice.h"

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::netfile {

// An IDname row's training fields.
struct Training {
    bool newTraining = false; // NewTraining is True (Jet's -1, or any number other than 0)
    jet::Value newTrainDate;  // NewTrainDate as stored: a date, or text in some files
};

// The current row's; throws jet::RecordsetError when the file lacks a field.
Training currentTraining(const jet::Recordset &idnameSet);

// The row of id, found by the equality seek on the index IDIDX; none when IDname has no row for
// it or lacks the fields. Moves idnameSet.
std::optional<Training> trainingOf(jet::Recordset &idnameSet, int id);

// The lines of the new-training list: for each row of IDnameSet, walked from its first row in
// index order, whose NewTraining is True, its Name, "  -  " and its NewTrainDate. A Name or
// date without value adds nothing; a NewTraining without value is not True. Leaves the set at
// its end.
std::vector<std::string> newTrainingLines(jet::Recordset &idnameSet);

// The default text form of a field value as the new-training list shows it: texts as they are,
// dates in the short date form (with the time when there is one), numbers plainly, Null empty.
std::string defaultText(const jet::Value &value);

// True when the file's VerNo asks for the new-version notice: a value other than exactly "1.100".
// A VerNo without value asks for nothing.
bool versionNeedsNotice(const jet::Value &verNo);

// The file's version as the new-version check reads it: VerNo of VersionSet's first row, in its
// default text form; none without a row or a value. Moves versionSet; never throws.
std::optional<std::string> fileVersion(jet::Recordset &versionSet);

// The newest Date of StatSet (a dynaset ordered by Date): that of its last row. None when STAT
// has no rows or when that row's Date has no value (nulls sort first, so then no row has one).
std::optional<jet::DateTime> newestStatDate(jet::Recordset &statSet);

// What CheckNetworkFileAge decided.
struct AgeCheck {
    std::int64_t age = 0;         // NetworkFileAge: today minus the newest date, in whole days
    std::optional<Notice> notice; // NetworkUp, NetworkNo or (no dated rows) Network
    bool goOn = true;             // false: start-up ends the program after the notice
};

// Days from newest to today (times of day play no part). Under 2 days: nothing, unless the data
// lie after today (NetworkNo, refuse). 2 days or more: NetworkUp on Monday to Friday, nothing
// on Saturday and Sunday. No newest date at all: the file is unusable (Network notice with the
// reason, refuse).
// Whether today is a day an old file is warned about: Monday to Friday, never on a weekend.
bool isAgeWarningDay(const QDate &today);

AgeCheck checkNetworkFileAge(const std::optional<jet::DateTime> &newest, const QDate &today);

// Whole days from 1899-12-30, the origin of Jet dates, to date.
std::int64_t jetDayNumber(const QDate &date);

} // namespace korvane::netfile
