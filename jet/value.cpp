/*
 * Converts Jet field values between their stored, linear and printable forms, and orders them.
 * Dates go through a day count relative to 1970, shifted by a constant to the 1899-12-30 origin of
 * DateTime, and splitting one into fields relies on floored days so that the time of day is never
 * negative. Decimals become doubles by way of their text. The comparison first tries both values
 * as numbers and only then falls back to comparing by kind.
 */
#include "jet/value.h"

#include "core/machinetext.h"

#include <cmath>
#include <cstdio>

namespace korvane::jet {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years run from March here, so a leap day is the last day of its year and shifts no later
    // month.
    y -= m <= 2;
    // Biasing negative years by 399 makes the truncating division round down: year -1 gives era -1
    // and yoe 399, keeping yoe in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * n + 2) / 5 is the number of days before the nth month counted from March; December is
    // n = 9, giving 275, so December 30 is day 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil. For z = -25569 the shifted count is 693899, so era is 4, doe 109511,
// yoe 299, doy 304 and mp 9, which gives 1899-12-30.
void civilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Equals -25569; adding it turns a Jet day number into a 1970-based one.
constexpr std::int64_t jetEpochDays = daysFromCivil(1899, 12, 30);

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // C++ division truncates toward zero, so -1 ms would otherwise fall on day 0 instead of day
    // -1.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

const char *columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Bool:
        return "yesno";
    case ColumnType::Byte:
        return "byte";
    case ColumnType::Int16:
        return "integer";
    case ColumnType::Int32:
        return "long";
    case ColumnType::Money:
        return "currency";
    case ColumnType::Float:
        return "single";
    case ColumnType::Double:
        return "double";
    case ColumnType::DateTime:
        return "datetime";
    case ColumnType::Binary:
        return "binary";
    case ColumnType::Text:
        return "text";
    case ColumnType::Ole:
        return "ole";
    case ColumnType::Memo:
        return "memo";
    case ColumnType::Guid:
        return "guid";
    case ColumnType::Numeric:
        return "decimal";
    case ColumnType::Complex:
        return "complex";
    }
    // Reached by a code that matches no enumerator, since the switch has no default.
    return "unknown";
}

DateTime DateTime::fromJetDouble(double value)
{
    // NaN and infinities have no integer form to cast to; they become 1899-12-30 00:00.
    if (!std::isfinite(value))
        return DateTime{};
    // Clamp far outside Access's range (years 100..9999) so that nothing overflows.
    if (value > 1.0e7)
        value = 1.0e7;
    if (value < -1.0e7)
        value = -1.0e7;
    // The fraction is added after the day even for negative values: -1.25 gives -86,400,000 +
    // 21,600,000 = -64,800,000 ms.
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    std::int64_t ms = std::llround(fraction * static_cast<double>(msecsPerDay));
    // A fraction just below 1 can round up to a full day; the cap keeps it on its own date.
    if (ms >= msecsPerDay)
        ms = msecsPerDay - 1;
    return DateTime{static_cast<std::int64_t>(whole) * msecsPerDay + ms};
}

double DateTime::toJetDouble() const
{
    const std::int64_t d = days();
    const double t = static_cast<double>(msecsOfDay()) / static_cast<double>(msecsPerDay);
    // Before the epoch the day is counted negative and the time of day is still positive.
    if (d >= 0)
        return static_cast<double>(d) + t;
    // Day -1 at 06:00 gives -1 - 0.25 = -1.25.
    return static_cast<double>(d) - t;
}

DateTime DateTime::fromCivil(int year, int month, int day, int hour, int minute, int second,
                             int msec)
{
    const std::int64_t d =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        jetEpochDays;
    return DateTime{d * msecsPerDay +
                    ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec};
}

std::int64_t DateTime::days() const
{
    return floorDiv(msecs, msecsPerDay);
}

DateTime::Civil DateTime::toCivil() const
{
    Civil c{};
    const std::int64_t d = days();
    civilFromDays(d + jetEpochDays, c.year, c.month, c.day);
    std::int64_t rest = msecsOfDay();
    c.msec = static_cast<int>(rest % 1000);
    rest /= 1000;
    c.second = static_cast<int>(rest % 60);
    rest /= 60;
    c.minute = static_cast<int>(rest % 60);
    c.hour = static_cast<int>(rest / 60);
    // 1970-01-01 was a Thursday (5 when Sunday is 1).
    const std::int64_t unixDays = d + jetEpochDays;
    // The remainder can be negative, hence the + 7: for 1899-12-30 it is -5, giving 6 + 1 = 7, a
    // Saturday.
    c.dayOfWeek = static_cast<int>(((unixDays % 7) + 7 + 4) % 7) + 1;
    return c;
}

std::string DateTime::toIsoString() const
{
    const Civil c = toCivil();
    std::string text;
    if (msecsOfDay() == 0)
        core::machine::appendIsoDate(text, c.year, c.month, c.day);
    else
        core::machine::appendIsoDateTime(text, c.year, c.month, c.day, c.hour, c.minute, c.second);
    return text;
}

std::string Decimal::toString() const
{
    // Negating the smallest __int128 directly would overflow, so 1 is added before negating and
    // again afterwards as unsigned.
    unsigned __int128 mag = unscaled < 0 ? static_cast<unsigned __int128>(-(unscaled + 1)) + 1
                                         : static_cast<unsigned __int128>(unscaled);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
        mag /= 10;
    } while (mag != 0);
    // Leaves at least one digit before the point: -5 with scale 2 is padded to 005 and ends as
    // -0.05.
    while (digits.size() <= scale)
        digits.insert(digits.begin(), '0');
    if (scale > 0)
        digits.insert(digits.end() - scale, '.');
    if (unscaled < 0)
        digits.insert(digits.begin(), '-');
    return digits;
}

double Decimal::toDouble() const
{
    return std::strtod(toString().c_str(), nullptr);
}

std::optional<double> toNumber(const Value &v)
{
    if (const auto *b = std::get_if<bool>(&v))
        return *b ? -1.0 : 0.0;
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *c = std::get_if<core::Currency>(&v))
        return c->toDouble();
    if (const auto *n = std::get_if<Decimal>(&v))
        return n->toDouble();
    return std::nullopt;
}

int compareValues(const Value &a, const Value &b)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const auto na = toNumber(a), nb = toNumber(b);
    if (na && nb) {
        // NaN sorts before other numbers and equals itself; plain < and > would make it equal to
        // every number and break the ordering.
        if (std::isnan(*na) || std::isnan(*nb))
            return std::isnan(*na) == std::isnan(*nb) ? 0 : (std::isnan(*na) ? -1 : 1);
        return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    }
    // The order of kinds is that of the Value alternatives, so numbers precede dates, then texts,
    // then bytes.
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;
    if (const auto *da = std::get_if<DateTime>(&a)) {
        const auto &db = std::get<DateTime>(b);
        return da->msecs < db.msecs ? -1 : (da->msecs > db.msecs ? 1 : 0);
    }
    if (const auto *sa = std::get_if<std::string>(&a)) {
        // Compares byte by byte, so letter case counts: "B" sorts before "a".
        const int c = sa->compare(std::get<std::string>(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (const auto *ba = std::get_if<Bytes>(&a)) {
        const auto &bb = std::get<Bytes>(b);
        return *ba < bb ? -1 : (bb < *ba ? 1 : 0);
    }
    return 0;
}

} // namespace korvane::jet
