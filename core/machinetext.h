#pragma once

#include "core/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

// Text for machines: the same bytes in every locale, appended to a byte buffer so that long
// outputs (a report of every row) are written without a string per cell. Every JSON and CSV
// output of the programs writes its dates, amounts, numbers and strings through these.
namespace korvane::core::machine {

// "YYYY-MM-DD" (a leading '-' and at least four digits for years before 1).
void appendIsoDate(std::string &out, int year, int month, int day);
// "YYYY-MM-DD HH:MM:SS", the form korvane-ntw reads back.
void appendIsoDateTime(std::string &out, int year, int month, int day, int hour, int minute,
                       int second);
// "" for an invalid date.
std::string isoDate(const QDate &date);

// An amount with exactly its four decimals: "-12.3400".
void appendCurrency(std::string &out, Currency amount);

// The shortest text that reads back as the same value ("0.1", "1e+300"); a single in its own
// shortest form. The caller decides what a non-finite value becomes (JSON has no NaN).
void appendShortest(std::string &out, double value);
void appendShortest(std::string &out, float value);
void appendInteger(std::string &out, std::int64_t value);

// A JSON string literal, quotes included: '"', '\\' and every control character below U+0020
// escaped, and U+2028 and U+2029 too (so that the line is also valid JavaScript). Invalid UTF-8
// and lone surrogates become U+FFFD.
void appendJsonString(std::string &out, std::string_view utf8);
void appendJsonString(std::string &out, const QString &text);

} // namespace korvane::core::machine
