#include "core/formats.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvane::core {

namespace {

// The significant digits of |value| to 15 places, trailing zeros removed, and the power of ten
// of the first digit. Formatting sits on the report's and the grids' hot path: no allocation.
struct Significant {
    char digits[16];
    int count = 0;
    int exponent = 0;
};

// Reads "d.ddde+XX" (or "de+XX") into s; false when it holds more than 15 digits.
bool parseScientific(const char *text, const char *end, Significant &s)
{
    int count = 0;
    const char *p = text;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        if (count == 15)
            return false;
        s.digits[count++] = *p;
    }
    s.count = count;
    while (s.count > 1 && s.digits[s.count - 1] == '0')
        --s.count;
    ++p; // the 'e'
    const bool negativeExponent = *p == '-';
    int exponent = 0;
    for (++p; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    s.exponent = negativeExponent ? -exponent : exponent;
    return true;
}

Significant significantDigits(double value)
{
    const double magnitude = std::fabs(value);
    char text[40];
    Significant s;
    // The shortest text that reads back as the value lies within half a unit in the last place
    // of it, far closer than half a step of the 15th digit: when it has at most 15 digits it is
    // the value rounded to 15 digits. Stored data (prices, rounded ratios) mostly takes this path.
    // Subnormals hold too few bits for that and take the long way.
    auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    if (magnitude >= std::numeric_limits<double>::min() && parseScientific(text, result.ptr, s))
        return s;
    // d.dddddddddddddde+XX, correctly rounded as printf's %.14e.
    result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
    parseScientific(text, result.ptr, s);
    return s;
}

// A decimal number as digits before localisation: the integer digits (no leading zeros, "0" when
// there is no integer part) followed by exactly `places` fraction digits.
struct Decimal {
    bool negative = false;
    int integerLength = 1;
    int places = 0;
    const char *digits = nullptr; // integerLength + places digits, into buffer
    char buffer[400];             // room for a double's 309 integer or 324 + 15 fraction digits
};

// Rounds the decimal digits * 10^(pointPos - count) half away from zero to `places`.
void roundDigits(Decimal &d, bool negative, const char *digits, int count, int pointPos, int places)
{
    char *const base = d.buffer + 1; // one place in front for a carry
    int length = 0;
    int integerLength = 0;
    if (pointPos >= count) {
        std::memcpy(base, digits, count);
        std::memset(base + count, '0', pointPos - count);
        length = integerLength = pointPos;
    } else if (pointPos > 0) {
        std::memcpy(base, digits, count);
        length = count;
        integerLength = pointPos;
    } else {
        base[0] = '0';
        std::memset(base + 1, '0', -pointPos);
        std::memcpy(base + 1 - pointPos, digits, count);
        length = 1 - pointPos + count;
        integerLength = 1;
    }

    char *begin = base;
    const int fractionLength = length - integerLength;
    if (fractionLength > places) {
        const bool roundUp = base[integerLength + places] >= '5';
        length = integerLength + places;
        if (roundUp) {
            int i = length - 1;
            while (i >= 0 && base[i] == '9')
                base[i--] = '0';
            if (i >= 0) {
                ++base[i];
            } else {
                *--begin = '1';
                ++integerLength;
            }
        }
    } else if (fractionLength < places) {
        std::memset(base + length, '0', places - fractionLength);
    }

    while (integerLength > 1 && *begin == '0') {
        ++begin;
        --integerLength;
    }
    bool zero = true;
    for (int i = 0; i < integerLength + places && zero; ++i)
        zero = begin[i] == '0';
    d.negative = negative && !zero;
    d.integerLength = integerLength;
    d.places = places;
    d.digits = begin;
}

void roundDouble(Decimal &d, double value, int places)
{
    if (value == 0.0) {
        roundDigits(d, false, "0", 1, 1, places);
        return;
    }
    const Significant s = significantDigits(value);
    roundDigits(d, value < 0, s.digits, s.count, s.exponent + 1, places);
}

// A signed count with `scaledPlaces` decimal places (a Currency's raw count has four), rounded to
// `places`.
void roundScaledCount(Decimal &d, std::int64_t count, int scaledPlaces, int places)
{
    const bool negative = count < 0;
    // Two's complement magnitude, valid for the smallest count too.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(count) + 1 : static_cast<std::uint64_t>(count);
    char digits[32];
    char *end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const int length = static_cast<int>(end - digits);
    roundDigits(d, negative, digits, length, length - scaledPlaces, places);
}

void roundCurrency(Decimal &d, Currency value, int places)
{
    roundScaledCount(d, value.raw(), 4, places);
}

using Symbols = NumberSymbols;

// The symbols of a locale, looked up once per locale rather than once per cell.
const Symbols &symbolsOf(const QLocale &locale)
{
    struct Cache {
        QLocale locale;
        Symbols symbols;
        bool valid = false;
    };
    // One per thread, freed when its thread ends: worker threads come and go. A thread's
    // objects are destroyed before any static one, so the QLocale never outlives Qt's locale data.
    thread_local Cache cache;
    if (!cache.valid || !(cache.locale == locale)) {
        cache.locale = locale;
        cache.symbols = NumberSymbols::of(locale);
        cache.valid = true;
    }
    return cache.symbols;
}

void nonFinite(std::string &out, double value)
{
    if (std::isnan(value))
        out += "NaN";
    else
        out += value < 0 ? "-Infinity" : "Infinity";
}

void render(std::string &out, const Decimal &d, const Symbols &symbols, int minIntegerDigits,
            bool grouping, const std::string *suffix = nullptr)
{
    if (d.negative)
        out += symbols.minus;
    static constexpr char zeros[] = "0000000000000000";
    const int padding = std::max(0, minIntegerDigits - d.integerLength);
    const int integerLength = d.integerLength + padding;
    if (!grouping) {
        out.append(zeros, static_cast<std::size_t>(std::min<int>(padding, sizeof zeros - 1)));
        out.append(d.digits, static_cast<std::size_t>(d.integerLength));
    } else {
        for (int i = 0; i < integerLength; ++i) {
            if (i > 0 && (integerLength - i) % 3 == 0)
                out += symbols.group;
            out += i < padding ? '0' : d.digits[i - padding];
        }
    }
    if (d.places > 0) {
        out += symbols.point;
        out.append(d.digits + d.integerLength, static_cast<std::size_t>(d.places));
    }
    if (suffix)
        out += *suffix;
}

void general(std::string &out, double value, const Symbols &symbols)
{
    if (value == 0.0) {
        out += '0';
        return;
    }
    const Significant s = significantDigits(value);
    const bool negative = value < 0;

    if (s.exponent >= -4 && s.exponent < 15) {
        const int pointPos = s.exponent + 1;
        const int places = std::max(0, s.count - pointPos);
        Decimal d;
        roundDigits(d, negative, s.digits, s.count, pointPos, places);
        render(out, d, symbols, 1, false);
        return;
    }
    if (negative)
        out += symbols.minus;
    out += s.digits[0];
    if (s.count > 1) {
        out += symbols.point;
        out.append(s.digits + 1, static_cast<std::size_t>(s.count - 1));
    }
    char exponentText[8];
    char *p = exponentText;
    *p++ = 'E';
    *p++ = s.exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(s.exponent);
    if (magnitude < 10)
        *p++ = '0';
    p = std::to_chars(p, exponentText + sizeof exponentText, magnitude).ptr;
    out.append(exponentText, p);
}

QString utf8Text(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The text a byte formatter writes, as a QString, through one buffer per thread.
template <typename Write> QString asQString(Write write)
{
    thread_local std::string buffer;
    buffer.clear();
    write(buffer);
    return utf8Text(buffer);
}

} // namespace

NumberSymbols NumberSymbols::of(const QLocale &locale)
{
    return {locale.negativeSign().toStdString(), locale.decimalPoint().toStdString(),
            locale.groupSeparator().toStdString(), locale.percent().toStdString()};
}

void appendHash00(std::string &out, double value, const NumberSymbols &symbols)
{
    if (!std::isfinite(value))
        return nonFinite(out, value);
    Decimal d;
    roundDouble(d, value, 2);
    render(out, d, symbols, 2, false);
}

void appendHash00(std::string &out, Currency value, const NumberSymbols &symbols)
{
    Decimal d;
    roundCurrency(d, value, 2);
    render(out, d, symbols, 2, false);
}

QString formatHash00(double value, const QLocale &locale)
{
    return asQString([&](std::string &out) { appendHash00(out, value, symbolsOf(locale)); });
}

QString formatHash00(Currency value, const QLocale &locale)
{
    return asQString([&](std::string &out) { appendHash00(out, value, symbolsOf(locale)); });
}

void appendNumber(std::string &out, double value, NumberFormat format, const NumberSymbols &symbols,
                  const ShortDateWriter *dates)
{
    if (!std::isfinite(value))
        return nonFinite(out, value);
    Decimal d;
    switch (format) {
    case NumberFormat::None:
    case NumberFormat::GeneralNumber:
        return general(out, value, symbols);
    case NumberFormat::Fixed:
        roundDouble(d, value, 2);
        return render(out, d, symbols, 1, false);
    case NumberFormat::Standard:
        roundDouble(d, value, 2);
        return render(out, d, symbols, 1, true);
    case NumberFormat::Percent:
        if (!std::isfinite(value * 100.0)) // beyond the largest double once scaled
            return nonFinite(out, value * 100.0);
        roundDouble(d, value * 100.0, 2);
        return render(out, d, symbols, 1, false, &symbols.percent);
    case NumberFormat::FourDecimals:
        roundDouble(d, value, 4);
        return render(out, d, symbols, 1, false);
    case NumberFormat::ShortDate: {
        const double days = std::floor(value);
        if (std::fabs(days) > 3.0e6 || !dates) // far outside any calendar QDate handles sensibly
            return general(out, value, symbols);
        dates->append(out, QDate(1899, 12, 30).addDays(static_cast<qint64>(days)));
        return;
    }
    }
    general(out, value, symbols);
}

void appendNumber(std::string &out, Currency value, NumberFormat format,
                  const NumberSymbols &symbols, const ShortDateWriter *dates)
{
    Decimal d;
    switch (format) {
    case NumberFormat::None:
    case NumberFormat::GeneralNumber: {
        // Four places, trailing zeros dropped: the amount as it is held.
        roundCurrency(d, value, 4);
        int places = 4;
        while (places > 0 && d.digits[d.integerLength + places - 1] == '0')
            --places;
        d.places = places;
        return render(out, d, symbols, 1, false);
    }
    case NumberFormat::Fixed:
        roundCurrency(d, value, 2);
        return render(out, d, symbols, 1, false);
    case NumberFormat::Standard:
        roundCurrency(d, value, 2);
        return render(out, d, symbols, 1, true);
    case NumberFormat::Percent:
        // x 100 moves the decimal point two places: the count of ten-thousandths, in hundredths.
        roundScaledCount(d, value.raw(), 2, 2);
        return render(out, d, symbols, 1, false, &symbols.percent);
    case NumberFormat::FourDecimals:
        roundCurrency(d, value, 4);
        return render(out, d, symbols, 1, false);
    case NumberFormat::ShortDate:
        return appendNumber(out, value.toDouble(), format, symbols, dates);
    }
    appendNumber(out, value.toDouble(), format, symbols, dates);
}

QString formatNumber(double value, NumberFormat format, const QLocale &locale)
{
    if (format == NumberFormat::ShortDate) {
        const ShortDateWriter dates(locale);
        return asQString(
            [&](std::string &out) { appendNumber(out, value, format, symbolsOf(locale), &dates); });
    }
    return asQString(
        [&](std::string &out) { appendNumber(out, value, format, symbolsOf(locale), nullptr); });
}

QString formatNumber(Currency value, NumberFormat format, const QLocale &locale)
{
    if (format == NumberFormat::ShortDate)
        return formatNumber(value.toDouble(), format, locale);
    return asQString(
        [&](std::string &out) { appendNumber(out, value, format, symbolsOf(locale), nullptr); });
}

void appendAmount(std::string &out, double value, int places, const NumberSymbols &symbols)
{
    if (!std::isfinite(value))
        return nonFinite(out, value);
    Decimal d;
    roundDouble(d, value, std::clamp(places, 0, 15));
    render(out, d, symbols, 1, true);
}

void appendAmount(std::string &out, Currency value, int places, const NumberSymbols &symbols)
{
    Decimal d;
    roundCurrency(d, value, std::clamp(places, 0, 15));
    render(out, d, symbols, 1, true);
}

QString formatAmount(double value, int places, const QLocale &locale)
{
    return asQString(
        [&](std::string &out) { appendAmount(out, value, places, symbolsOf(locale)); });
}

QString formatAmount(Currency value, int places, const QLocale &locale)
{
    return asQString(
        [&](std::string &out) { appendAmount(out, value, places, symbolsOf(locale)); });
}

ShortDateWriter::ShortDateWriter(const QLocale &locale) : m_locale(locale) {}

void ShortDateWriter::append(std::string &out, const QDate &date) const
{
    if (!date.isValid())
        return;
    // Dates repeat across the instruments of a file: each day is worked out once.
    const auto [it, added] = m_texts.try_emplace(date.toJulianDay());
    if (added)
        it->second = formatShortDate(date, m_locale).toStdString();
    out += it->second;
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
    // A label for every day of a chart: written straight into its six characters.
    int day = 0, month = 0;
    date.getDate(nullptr, &month, &day);
    const char *name = months[month - 1];
    const QChar text[] = {
        QChar(u'0' + day / 10),      QChar(u'0' + day % 10),      QChar(u'-'),
        QChar(QLatin1Char(name[0])), QChar(QLatin1Char(name[1])), QChar(QLatin1Char(name[2]))};
    return QString(text, 6);
}

QString elidedPath(const QString &path, qsizetype maxChars)
{
    if (path.size() <= maxChars)
        return path;
    const qsizetype separator =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype name = path.size() - separator; // with its separator
    const qsizetype tail = std::max(name, (maxChars - 1) / 2);
    const qsizetype head = maxChars - 1 - tail;
    if (head <= 0)
        return QStringLiteral("\u2026") + path.right(name);
    return path.left(head) + QStringLiteral("\u2026") + path.right(tail);
}

} // namespace korvane::core
