#pragma once

#include "core/currency.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <functional>
#include <string>
#include <unordered_map>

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

// Rounding of every fixed-decimal format here: a double is first taken to 15 significant
// digits (what a double reliably holds, so 1.005 counts as 1.005 and not as the binary
// 1.00499999...), then rounded half away from zero to the places shown; a Currency is rounded
// the same way from its exact decimal value. A result that shows as zero carries no minus sign.
// Separators, the minus sign and the percent sign come from the locale; digits are ASCII.
// Non-finite doubles give "NaN", "Infinity" or "-Infinity", as does a percentage too large to
// scale by 100.

// The same formats written as UTF-8 into a byte buffer, for outputs of millions of cells: the
// locale's symbols are looked up once (NumberSymbols::of) and dates written by a ShortDateWriter,
// which works each day out once. The QString functions below write through these.
struct NumberSymbols {
    std::string minus, point, group, percent;
    static NumberSymbols of(const QLocale &locale);
};

class ShortDateWriter {
public:
    explicit ShortDateWriter(const QLocale &locale = QLocale());
    // formatShortDate's text; nothing for an invalid date.
    void append(std::string &out, const QDate &date) const;

private:
    QLocale m_locale;
    mutable std::unordered_map<qint64, std::string> m_texts;
};

// "#00.00": at least two integer digits, exactly two decimals, rounded; a minus in front.
QString formatHash00(double value, const QLocale &locale = QLocale());
QString formatHash00(Currency value, const QLocale &locale = QLocale());
void appendHash00(std::string &out, double value, const NumberSymbols &symbols);
void appendHash00(std::string &out, Currency value, const NumberSymbols &symbols);

// A number in one of the grid's formats. ShortDate takes the value as a day count from
// 1899-12-30 (the time of day dropped); dates proper go through formatShortDate.
// None and GeneralNumber give the shortest text that shows the value to 15 significant digits,
// without grouping, switching to "1.5E+20" / "1E-05" form outside 1E-04 <= |value| < 1E+15.
QString formatNumber(double value, NumberFormat format, const QLocale &locale = QLocale());
// The same for an amount held as Currency, from its exact decimal value: None and GeneralNumber
// show every non-zero decimal place (no amount reaches the exponent form), the fixed formats round
// half away from zero, Percent scales by 100 exactly. ShortDate takes it as a day count.
QString formatNumber(Currency value, NumberFormat format, const QLocale &locale = QLocale());
// dates may be null when format is not ShortDate.
void appendNumber(std::string &out, double value, NumberFormat format, const NumberSymbols &symbols,
                  const ShortDateWriter *dates);
void appendNumber(std::string &out, Currency value, NumberFormat format,
                  const NumberSymbols &symbols, const ShortDateWriter *dates);

// The locale's short date with the year widened to four digits (1/2/1998, 02.01.1998).
QString formatShortDate(const QDate &date, const QLocale &locale = QLocale());

// How a text that names dates puts each one in; where none is given, formatShortDate in the
// text's locale. A page that marks dates up (the briefing) passes its own.
using DateWriter = std::function<QString(const QDate &)>;

// An amount as every window and text beyond the designed ones shows it: `places` decimals (0 to
// 15), the locale's group separator, no leading zeros, rounded as the fixed formats above. The
// one display function for amounts outside the designed grids and captions.
QString formatAmount(double value, int places, const QLocale &locale = QLocale());
QString formatAmount(Currency value, int places, const QLocale &locale = QLocale());
void appendAmount(std::string &out, double value, int places, const NumberSymbols &symbols);
void appendAmount(std::string &out, Currency value, int places, const NumberSymbols &symbols);

// "DD-MMM": 5 January gives 05-Jan (English month abbreviations).
QString formatDayMonth(const QDate &date);

// A path of at most maxChars characters: a longer one keeps its start and its end with "…" in
// place of the middle, never cutting its file name (which alone may be longer).
QString elidedPath(const QString &path, qsizetype maxChars);

} // namespace korvane::core
