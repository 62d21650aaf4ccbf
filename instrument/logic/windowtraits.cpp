/*
 * Keeps the per-window facts in one table and answers the lookups made on it. windowTraits picks
 * an entry by the numeric value of the WindowKind, and the other three functions read the table
 * through it. Because of that the table's order must follow the enum's, and a changed fact takes
 * effect everywhere at once. Callers get a reference to the shared entry, except for
 * selectedFormats, which hands out a changed copy of the formats.
 */
#include "instrument/logic/windowtraits.h"

namespace korvane::instrument {

namespace {

using F = core::NumberFormat;

// Formats go by position: entry i belongs to statGridColumns[i], eight to a line, so the second
// line begins with TotalDeal. Reordering the columns means reordering all three arrays.
constexpr StatGridFormats curFormats = {
    F::ShortDate,     F::Fixed,   F::Fixed,   F::Fixed,   F::Fixed, F::Fixed, F::None,  F::Percent,
    F::GeneralNumber, F::Percent, F::Percent, F::Percent, F::Fixed, F::Fixed, F::Fixed, F::Fixed,
};
// Differs from curFormats in two columns only: Sign is Standard instead of Fixed, and TotalLoss is
// Fixed instead of None.
constexpr StatGridFormats indxFormats = {
    F::ShortDate,     F::Fixed,   F::Standard, F::Fixed,   F::Fixed, F::Fixed, F::Fixed, F::Percent,
    F::GeneralNumber, F::Percent, F::Percent,  F::Percent, F::Fixed, F::Fixed, F::Fixed, F::Fixed,
};
// Shared by Nyse1 and Nasdaq1. The nine None entries are exactly the positions in
// fourDecimalColumns, so selectedFormats replaces every one of them.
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
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. The entries must stand in the order of WindowKind: nothing compares the kind field
    // with the index used.
    static const std::array<WindowTraits, 4> table = {{
        {
            .kind = WindowKind::Cur,
            .name = "Cur",
            .caption = "Currency ",
            .mainToolbarButton = 2,
            .mainToolbarCaption = "Currency ",
            .mainToolbarToolTip = "US$-DM US$-JPY GBP-US$  NZD-US$ US$-CHF AUD-US$  ",
            .mainMenuName = "Currencies",
            .mainMenuCaption = "Currencies",
            .mainMenuKey = 'C',
            .buttonColour = {0, 102, 153},
            .ssPanel1Top = 120,
            .toolbarWidth = 4485,
            .toolbarHeight = 630,
            .label1Left = 1320,
            .image1Left = 600,
            .rightButtonHandlers = true,
            .timeLabelRule = TimeLabelRule::ById,
            .fourDecimals = false,
            .joiners = JoinerSet::Long,
            .laidOutFormats = curFormats,
        },
        {
            .kind = WindowKind::Indx,
            .name = "Indx",
            .caption = "Indices",
            .mainToolbarButton = 3,
            .mainToolbarCaption = "Index ",
            .mainToolbarToolTip = "S&P500  DAX  FTSE100  NZ40  AEX  ALLORD.",
            .mainMenuName = "Indices",
            .mainMenuCaption = "Indices",
            .mainMenuKey = 'I',
            .buttonColour = {0, 128, 64},
            .ssPanel1Top = 120,
            .toolbarWidth = 4455,
            .toolbarHeight = 630,
            .label1Left = 1800,
            .image1Left = 1080,
            .rightButtonHandlers = false,
            .timeLabelRule = TimeLabelRule::ById,
            .fourDecimals = false,
            .joiners = JoinerSet::Short,
            .laidOutFormats = indxFormats,
        },
        {
            .kind = WindowKind::Nyse1,
            .name = "Nyse1",
            .caption = "NYSE",
            .mainToolbarButton = 4,
            .mainToolbarCaption = "NYSE",
            .mainToolbarToolTip = "KO - MO - GE - IBM - XON - WMT",
            .mainMenuName = "NYSE",
            .mainMenuCaption = "Stocks NYSE",
            .mainMenuKey = 'Y',
            .buttonColour = {128, 32, 96},
            .ssPanel1Top = 0,
            .toolbarWidth = 4455,
            .toolbarHeight = 555,
            .label1Left = 1440,
            .image1Left = 720,
            .rightButtonHandlers = true,
            .timeLabelRule = TimeLabelRule::AlwaysClose,
            .fourDecimals = true,
            .joiners = JoinerSet::Long,
            .laidOutFormats = stockFormats,
        },
        {
            .kind = WindowKind::Nasdaq1,
            .name = "Nasdaq1",
            .caption = "NASDAQ",
            .mainToolbarButton = 5,
            .mainToolbarCaption = "NASDAQ",
            .mainToolbarToolTip = "ORCL - COMS - CSCO - WCOM - INTC - MSFT",
            .mainMenuName = "Nasdaq",
            .mainMenuCaption = "Stocks Nasdaq",
            .mainMenuKey = 'N',
            .buttonColour = {176, 96, 0},
            .ssPanel1Top = 0,
            .toolbarWidth = 4455,
            .toolbarHeight = 555,
            .label1Left = 1440,
            .image1Left = 720,
            .rightButtonHandlers = true,
            .timeLabelRule = TimeLabelRule::AlwaysClose,
            .fourDecimals = true,
            .joiners = JoinerSet::Long,
            .laidOutFormats = stockFormats,
        },
    }};
    // The index is not checked, so kind must be one of the four enumerators; Nyse1, for example,
    // has the value 2 and gets the third entry.
    return table[static_cast<std::size_t>(kind)];
}

std::optional<WindowKind> windowOfMainToolbarButton(int button)
{
    // Button numbers must differ between windows, since the first match wins: 4 gives Nyse1, while
    // 1 or 6 matches no entry.
    for (WindowKind kind : allWindowKinds)
        if (windowTraits(kind).mainToolbarButton == button)
            return kind;
    return std::nullopt;
}

StatGridFormats selectedFormats(WindowKind kind)
{
    const WindowTraits &traits = windowTraits(kind);
    // A copy, so the shared table keeps its laid-out formats. For Nyse1, Close goes from None to
    // FourDecimals while Date stays ShortDate; for Cur and Indx the copy is returned unchanged.
    StatGridFormats formats = traits.laidOutFormats;
    if (traits.fourDecimals)
        for (int column : fourDecimalColumns)
            formats[column] = F::FourDecimals;
    return formats;
}

} // namespace korvane::instrument
