#include "core/formats.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <string>

namespace korvane::core {

namespace {

// A decimal number as digit strings, before localisation.
struct Decimal {
    bool negative = false;
    std::string integer;  // no leading zeros, "0" when there is no integer part
    std::string fraction; // exactly as many digits as asked for
};

// The significant digits of |value| to 15 places, trailing zeros removed, and the power of ten
// of the first digit.
void significantDigits(double value, std::string &digits, int &exponent)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string text(buffer); // d.dddddddddddddde+XX
    const auto ePos = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, ePos - 2);
    exponent = std::stoi(text.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// Rounds the decimal digits * 10^(pointPos - digits.size()) half away from zero to `places`.
Decimal roundDigits(bool negative, const std::string &digits, int pointPos, int places)
{
    std::string integer;
    std::string fraction;
    const int length = static_cast<int>(digits.size());
    if (pointPos >= length) {
        integer = digits + std::string(pointPos - length, '0');
    } else if (pointPos > 0) {
        integer = digits.substr(0, pointPos);
        fraction = digits.substr(pointPos);
    } else {
        integer = "0";
        fraction = std::string(-pointPos, '0') + digits;
    }

    if (static_cast<int>(fraction.size()) > places) {
        const bool roundUp = fraction[places] >= '5';
        fraction.resize(places);
        if (roundUp) {
            std::string all = integer + fraction;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && all[i] == '9')
                all[i--] = '0';
            if (i >= 0)
                ++all[i];
            else
                all.insert(all.begin(), '1');
            integer = all.substr(0, all.size() - places);
            fraction = all.substr(all.size() - places);
        }
    }
    fraction.resize(places, '0');

    const auto firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);

    const bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
    return {negative && !zero, integer, fraction};
}

Decimal roundDouble(double value, int places)
{
    if (value == 0.0)
        return roundDigits(false, "0", 1, places);
    std::string digits;
    int exponent = 0;
    significantDigits(value, digits, exponent);
    return roundDigits(value < 0, digits, exponent + 1, places);
}

Decimal roundCurrency(Currency value, int places)
{
    std::string text = value.toString();
    const bool negative = text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const auto point = text.find('.');
    const std::string digits = text.substr(0, point) + text.substr(point + 1);
    return roundDigits(negative, digits, static_cast<int>(point), places);
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

QString grouped(const std::string &integer, const QLocale &locale)
{
    QString result;
    const int length = static_cast<int>(integer.size());
    for (int i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            result += locale.groupSeparator();
        result += QChar(integer[i]);
    }
    return result;
}

QString render(const Decimal &d, const QLocale &locale, int minIntegerDigits, bool grouping)
{
    std::string integer = d.integer;
    if (static_cast<int>(integer.size()) < minIntegerDigits)
        integer.insert(0, minIntegerDigits - integer.size(), '0');
    QString result;
    if (d.negative)
        result += locale.negativeSign();
    result += grouping ? grouped(integer, locale) : QString::fromStdString(integer);
    if (!d.fraction.empty())
        result += locale.decimalPoint() + QString::fromStdString(d.fraction);
    return result;
}

QString general(double value, const QLocale &locale)
{
    if (value == 0.0)
        return QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    significantDigits(value, digits, exponent);
    const bool negative = value < 0;

    if (exponent >= -4 && exponent < 15) {
        const int pointPos = exponent + 1;
        const int places = std::max(0, static_cast<int>(digits.size()) - pointPos);
        return render(roundDigits(negative, digits, pointPos, places), locale, 1, false);
    }
    QString result;
    if (negative)
        result += locale.negativeSign();
    result += QChar(digits[0]);
    if (digits.size() > 1)
        result += locale.decimalPoint() + QString::fromStdString(digits.substr(1));
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return result + QString::fromLatin1(exponentText);
}

} // namespace

QString formatHash00(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return render(roundDouble(value, 2), locale, 2, false);
}

QString formatHash00(Currency value, const QLocale &locale)
{
    return render(roundCurrency(value, 2), locale, 2, false);
}

QString formatNumber(double value, NumberFormat format, const QLocale &locale)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    switch (format) {
    case NumberFormat::None:
    case NumberFormat::GeneralNumber:
        return general(value, locale);
    case NumberFormat::Fixed:
        return render(roundDouble(value, 2), locale, 1, false);
    case NumberFormat::Standard:
        return render(roundDouble(value, 2), locale, 1, true);
    case NumberFormat::Percent:
        return render(roundDouble(value * 100.0, 2), locale, 1, false) + locale.percent();
    case NumberFormat::FourDecimals:
        return render(roundDouble(value, 4), locale, 1, false);
    case NumberFormat::ShortDate: {
        const double days = std::floor(value);
        if (std::fabs(days) > 3.0e6) // far outside any calendar QDate handles sensibly
            return general(value, locale);
        return formatShortDate(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), locale);
    }
    }
    return general(value, locale);
}

QString formatShortDate(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return QString();
    // Two-digit years are ambiguous across the centuries the data spans.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    // With no locale configured (the C locale) Qt's short form spells the month out ("d MMM
    // yyyy"), too wide for the grid's date column: use the numeric ISO form instead.
    if (locale.language() == QLocale::C)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    pattern.replace(twoDigitYear, QStringLiteral("yyyy"));
    return locale.toString(date, pattern);
}

QString formatDayMonth(const QDate &date)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1-%2")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[date.month() - 1]));
}

} // namespace korvane::core
