#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace korvane::core {

// A fixed-point amount with four decimal places, held as a signed count of ten-thousandths.
// Conversions and arithmetic that could leave the 64-bit range report failure (nullopt) instead
// of wrapping around.
class Currency {
public:
    static constexpr std::int64_t scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }

    // The nearest ten-thousandth to the exact binary value of `value`, a tie going to the even
    // count. NaN, infinities and values whose rounded count lies outside the 64-bit range fail.
    static std::optional<Currency> fromDouble(double value);

    static constexpr Currency max() { return fromRaw(INT64_MAX); }
    static constexpr Currency min() { return fromRaw(INT64_MIN); }

    constexpr std::int64_t raw() const { return m_raw; }
    // The nearest double for counts up to 2^53; beyond that the count is rounded first.
    double toDouble() const { return static_cast<double>(m_raw) / 10000.0; }
    // Exact decimal text with all four places and a leading '-' for negatives: "-12.3400".
    std::string toString() const;

    std::optional<Currency> checkedAdd(Currency other) const;
    std::optional<Currency> checkedSubtract(Currency other) const;
    std::optional<Currency> checkedNegate() const;

    constexpr auto operator<=>(const Currency &) const = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace korvane::core
