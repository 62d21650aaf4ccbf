#include "core/currency.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace korvane::core {

namespace {

using u128 = unsigned __int128;

// 2^63, the magnitude of the most negative count.
constexpr u128 twoTo63 = u128(1) << 63;

} // namespace

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0.0)
        return Currency();

    // value = mantissa * 2^exponent exactly, with an integer mantissa below 2^53.
    int exp2 = 0;
    const double fraction = std::frexp(std::fabs(value), &exp2); // in [0.5, 1)
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int exponent = exp2 - 53;
    const bool negative = value < 0;
    const u128 limit = negative ? twoTo63 : twoTo63 - 1;

    u128 magnitude = 0;
    if (exponent >= 0) {
        // Whole numbers only; mantissa * 10000 < 2^67, so any shift beyond 60 is out of range.
        if (exponent > 60)
            return std::nullopt;
        magnitude = (u128(mantissa) * scale) << exponent;
    } else {
        const int shift = -exponent;
        const u128 scaled = u128(mantissa) * scale; // below 2^67
        if (shift >= 70) {
            // Below a quarter of a ten-thousandth: rounds to zero.
            magnitude = 0;
        } else {
            const u128 quotient = scaled >> shift;
            const u128 remainder = scaled - (quotient << shift);
            const u128 half = u128(1) << (shift - 1);
            magnitude = quotient;
            if (remainder > half || (remainder == half && (quotient & 1) != 0))
                ++magnitude;
        }
    }
    if (magnitude > limit)
        return std::nullopt;
    if (negative)
        return fromRaw(magnitude == twoTo63 ? std::numeric_limits<std::int64_t>::min()
                                            : -static_cast<std::int64_t>(magnitude));
    return fromRaw(static_cast<std::int64_t>(magnitude));
}

std::string Currency::toString() const
{
    const bool negative = m_raw < 0;
    // Two's complement magnitude, valid for INT64_MIN too.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(m_raw) + 1 : static_cast<std::uint64_t>(m_raw);
    // Written into a buffer: GCC 12 at -O3 warns falsely (-Wrestrict) on the equivalent
    // std::string concatenation.
    char text[32];
    char *end = text;
    if (negative)
        *end++ = '-';
    end = std::to_chars(end, std::end(text), magnitude / scale).ptr;
    *end++ = '.';
    const std::uint64_t fraction = magnitude % scale;
    for (std::uint64_t unit = scale / 10; unit > 0; unit /= 10)
        *end++ = static_cast<char>('0' + fraction / unit % 10);
    return std::string(text, end);
}

std::optional<Currency> Currency::checkedAdd(Currency other) const
{
    std::int64_t result = 0;
    if (__builtin_add_overflow(m_raw, other.m_raw, &result))
        return std::nullopt;
    return fromRaw(result);
}

std::optional<Currency> Currency::checkedSubtract(Currency other) const
{
    std::int64_t result = 0;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &result))
        return std::nullopt;
    return fromRaw(result);
}

std::optional<Currency> Currency::checkedNegate() const
{
    if (m_raw == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return fromRaw(-m_raw);
}

} // namespace korvane::core
