#pragma once

#include "jet/value.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace korvane::jet {

// Conversions between Jet values and Qt's types, exact over the dates Access allows (years 100 to
// 9999) and beyond. Jet dates carry no time zone: QDateTime values made here are in Qt::UTC so that
// no daylight-saving gap or shift can touch the wall-clock time.

QDate toQDate(DateTime value); // the calendar day; the time of day is dropped
QDateTime toQDateTime(DateTime value);
// Throw std::invalid_argument for an invalid date; a QDateTime's own date and time are taken as
// they read, whatever its time spec.
DateTime fromQDate(QDate date);
DateTime fromQDateTime(const QDateTime &value);

// Null becomes an invalid QVariant; yes/no bool; byte/integer/long qlonglong; single/double
// double; currency and decimal double; date/time QDateTime (as toQDateTime); text QString;
// binary QByteArray.
QVariant toQVariant(const Value &value);

} // namespace korvane::jet
