#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace korvane::core {

// The number formats of the statistics grid.
enum class NumberFormat {
    None,          // the value's default text form
    Fixed,         // at least one digit before the separator, two after
    Standard,      // thousands separators, two decimals
    Percent,       // value x 100, two decimals, a percent sign
    GeneralNumber, // as many digits as the number needs
    ShortDate,     // the locale's short date
    FourDecimals,  // "###0.0000": at least one digit before the separator, four after
};

// "#00.00": at least two integer digits, exactly two decimals, rounded; a minus in front.
QString formatHash00(double value, const QLocale &locale = QLocale());

// A number in one of the grid's formats (ShortDate is not a number format; see formatShortDate).
QString formatNumber(double value, NumberFormat format, const QLocale &locale = QLocale());

QString formatShortDate(const QDate &date, const QLocale &locale = QLocale());

// "DD-MMM": 5 January gives 05-Jan (English month abbreviations).
QString formatDayMonth(const QDate &date);

} // namespace korvane::core
