#include "instrument/logic/windowtraits.h"

namespace korvane::instrument {

namespace {

using F = core::NumberFormat;

constexpr StatGridFormats curFormats = {
    F::ShortDate,     F::Fixed,   F::Fixed,   F::Fixed,   F::Fixed, F::Fixed, F::None,  F::Percent,
    F::GeneralNumber, F::Percent, F::Percent, F::Percent, F::Fixed, F::Fixed, F::Fixed, F::Fixed,
};
constexpr StatGridFormats indxFormats = {
    F::ShortDate,     F::Fixed,   F::Standard, F::Fixed,   F::Fixed, F::Fixed, F::Fixed, F::Percent,
    F::GeneralNumber, F::Percent, F::Percent,  F::Percent, F::Fixed, F::Fixed, F::Fixed, F::Fixed,
};
constexpr StatGridFormats stockFormats = {
    F::ShortDate,     F::None,    F::Standard, F::None,    F::None, F::None, F::None, F::Percent,
    F::GeneralNumber, F::Percent, F::Percent,  F::Percent, F::None, F::None, F::None, F::None,
};

} // namespace

QString windowName(WindowKind kind)
{
    return windowTraits(kind).name;
}

const WindowTraits &windowTraits(WindowKind kind)
{
    static const std::array<WindowTraits, 4> table = {{
        {WindowKind::Cur,
         "Cur",
         "Currency ",
         2,
         "Currency ",
         "Currencies",
         "Currencies",
         {1, 3, 2, 4, 12, 5},
         120,
         4485,
         630,
         1320,
         600,
         true,
         TimeLabelRule::ById,
         false,
         JoinerSet::Long,
         curFormats},
        {WindowKind::Indx,
         "Indx",
         "Indices",
         3,
         "Index ",
         "Indices",
         "Indices",
         {6, 7, 8, 9, 10, 11},
         120,
         4455,
         630,
         1800,
         1080,
         false,
         TimeLabelRule::ById,
         false,
         JoinerSet::Short,
         indxFormats},
        {WindowKind::Nyse1,
         "Nyse1",
         "NYSE",
         4,
         "NYSE",
         "NYSE",
         "Stocks NYSE",
         {13, 14, 15, 16, 17, 18},
         0,
         4455,
         555,
         1440,
         720,
         true,
         TimeLabelRule::AlwaysClose,
         true,
         JoinerSet::Long,
         stockFormats},
        {WindowKind::Nasdaq1,
         "Nasdaq1",
         "NASDAQ",
         5,
         "NASDAQ",
         "Nasdaq",
         "Stocks Nasdaq",
         {19, 20, 21, 22, 23, 24},
         0,
         4455,
         555,
         1440,
         720,
         true,
         TimeLabelRule::AlwaysClose,
         true,
         JoinerSet::Long,
         stockFormats},
    }};
    return table[static_cast<std::size_t>(kind)];
}

StatGridFormats selectedFormats(WindowKind kind)
{
    const WindowTraits &traits = windowTraits(kind);
    StatGridFormats formats = traits.laidOutFormats;
    if (traits.fourDecimals)
        for (int column : fourDecimalColumns)
            formats[column] = F::FourDecimals;
    return formats;
}

} // namespace korvane::instrument
