#pragma once

#include "core/currency.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvane::jet {

// Column type codes as stored in a Jet table definition.
enum class ColumnType : std::uint8_t {
    Bool = 0x01,
    Byte = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    Money = 0x05,
    Float = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
    Complex = 0x12,
};

const char *columnTypeName(ColumnType type);

// A Jet date/time as milliseconds since 1899-12-30 00:00:00, on a linear scale. Jet itself stores
// a double whose integer part counts days and whose fraction is always a positive time of day,
// also before 1899-12-30 (-1.25 is 1899-12-29 06:00), so raw doubles do not sort by time.
struct DateTime {
    std::int64_t msecs = 0;

    static constexpr std::int64_t msecsPerDay = 86'400'000;

    static DateTime fromJetDouble(double value);
    double toJetDouble() const;
    static DateTime fromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int msec = 0);

    struct Civil {
        int year, month, day, hour, minute, second, msec;
        int dayOfWeek; // 1 = Sunday ... 7 = Saturday
    };
    Civil toCivil() const;

    // Whole days since 1899-12-30 (floor), and the time of day.
    std::int64_t days() const;
    std::int64_t msecsOfDay() const { return msecs - days() * msecsPerDay; }

    // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" when there is a time of day.
    std::string toIsoString() const;

    auto operator<=>(const DateTime &) const = default;
};

// Exact decimal value of a Jet NUMERIC column: unscaled / 10^scale.
struct Decimal {
    __int128 unscaled = 0;
    std::uint8_t scale = 0;

    std::string toString() const;
    double toDouble() const;
    bool operator==(const Decimal &) const = default;
};

using Bytes = std::vector<std::uint8_t>;

// A field value. std::monostate is Null, which stays distinct from 0 and from "".
// Byte, Int16 and Int32 are int64; Float and Double are double; Text, Memo and Guid are UTF-8.
using Value = std::variant<std::monostate, bool, std::int64_t, double, core::Currency, Decimal,
                           DateTime, std::string, Bytes>;

inline bool isNull(const Value &v)
{
    return std::holds_alternative<std::monostate>(v);
}

// The value as a number, for the numeric kinds and yes/no (True is -1, as in Jet); nullopt
// otherwise.
std::optional<double> toNumber(const Value &v);

// Total order used by ORDER BY: nulls first, then by kind, numbers compared numerically.
int compareValues(const Value &a, const Value &b);

} // namespace korvane::jet
