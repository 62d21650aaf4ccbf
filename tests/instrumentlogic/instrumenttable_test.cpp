/*
 * Checks the fixed tables that tie instruments, toolbar buttons, menus and windows together, and
 * the column formats of the statistics grid. The instrument tests reach the same entries by
 * button, by id and by menu position and compare them with literal lists. The window tests then
 * hold the tables against each other, so an entry changed in one place only shows up as a
 * disagreement. Instrument lookups hand back pointers, null for a button or id outside the table;
 * a toolbar button that opens no window gives an empty optional.
 */
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/signalsummary.h"
#include "instrument/logic/windowtraits.h"

#include <gtest/gtest.h>
#include <set>

using namespace korvane::instrument;
using korvane::core::NumberFormat;

namespace {

// Button numbers and ids are separate numberings: button 3 of Cur holds id 2 and button 5 holds id
// 12. Code that takes one for the other can get a valid but different instrument instead of a null
// pointer.
TEST(InstrumentTable, CurrencyButtonsDoNotFollowTheIds)
{
    const Instrument *button3 = instrumentAt(WindowKind::Cur, 3);
    ASSERT_NE(button3, nullptr);
    EXPECT_EQ(button3->id, 2);
    EXPECT_EQ(button3->toolTip, "US$-JPY");
    const Instrument *button5 = instrumentAt(WindowKind::Cur, 5);
    ASSERT_NE(button5, nullptr);
    EXPECT_EQ(button5->id, 12);
    EXPECT_EQ(button5->toolTip, "US$-CHF");
    // The tool tip has blanks around the hyphen, while the menu caption of the same instrument is
    // AU$-US$, so neither text can stand in for the other.
    EXPECT_EQ(instrumentAt(WindowKind::Cur, 6)->toolTip, "AU$ - US$");
    // Buttons count from 1 to 6 and ids from 1 to 24. The values tried are the nearest ones
    // outside each range.
    EXPECT_EQ(instrumentAt(WindowKind::Cur, 0), nullptr);
    EXPECT_EQ(instrumentAt(WindowKind::Cur, 7), nullptr);
    EXPECT_EQ(instrumentById(0), nullptr);
    EXPECT_EQ(instrumentById(25), nullptr);
}

// menuEntries must return the entries sorted by menu position, an order that can differ from both
// ids and buttons: S&P 500 heads the Indices menu, yet it has id 8 and sits on button 3.
TEST(InstrumentTable, MenuEntriesInMenuOrder)
{
    const struct {
        WindowKind window;
        const char *mainMenu;
        std::vector<std::pair<QString, QString>> entries; // control name, caption
    } menus[] = {
        {WindowKind::Cur,
         "Currencies",
         {{"DEM", "US$-DM"},
          {"JPY", "US$-JPY"},
          {"GBP", "GBP-US$"},
          {"NZD", "NZ$-US$"},
          {"CHF", "US$-CHF"},
          {"AUD", "AU$-US$"}}},
        {WindowKind::Indx,
         "Indices",
         {{"SP500", "S&P 500"},
          {"DAX", "DAX 40"},
          {"FTSE", "FTSE 100"},
          {"AEX", "AEX"},
          {"AORD", "ALL Ordinaries"},
          {"NZ40", "NZ 40"}}},
        {WindowKind::Nyse1,
         "Stocks NYSE",
         {{"mnuKO", "KO"},
          {"mnuMO", "MO"},
          {"mnuGE", "GE"},
          {"mnuIBM", "IBM"},
          {"mnuXon", "XON"},
          {"mnuWMT", "WMT"}}},
        {WindowKind::Nasdaq1,
         "Stocks Nasdaq",
         {{"mnuORCL", "ORCL"},
          {"mnuCOMS", "COMS"},
          {"mnuCSCO", "CSCO"},
          {"mnuWCOM", "WCOM"},
          {"mnuINTC", "INTC"},
          {"mnuMSFT", "MSFT"}}},
    };
    for (const auto &menu : menus) {
        const auto entries = menuEntries(menu.window);
        // A different count stops the test here, because the loop indexes the expected list by the
        // size of the returned one.
        ASSERT_EQ(entries.size(), menu.entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i]->menuName, menu.entries[i].first);
            EXPECT_EQ(entries[i]->menuCaption, menu.entries[i].second);
            EXPECT_EQ(entries[i]->menuPosition, static_cast<int>(i) + 1);
        }
        EXPECT_EQ(windowTraits(menu.window).mainMenuCaption, menu.mainMenu);
    }
    EXPECT_EQ(menuEntries(WindowKind::Cur)[4]->id, 12);
    EXPECT_EQ(menuEntries(WindowKind::Cur)[5]->id, 5);
    EXPECT_EQ(menuEntries(WindowKind::Indx)[0]->id, 8);
}

TEST(InstrumentTable, EveryIdOnceOnTheButtonsOfItsWindow)
{
    // The place in the array is the button number less one: in Cur, ids[2] is 2, the id on button
    // 3.
    const std::pair<WindowKind, std::array<int, 6>> buttonIds[] = {
        {WindowKind::Cur, {1, 3, 2, 4, 12, 5}},
        {WindowKind::Indx, {6, 7, 8, 9, 10, 11}},
        {WindowKind::Nyse1, {13, 14, 15, 16, 17, 18}},
        {WindowKind::Nasdaq1, {19, 20, 21, 22, 23, 24}},
    };
    std::set<int> seen;
    for (const auto &[kind, ids] : buttonIds) {
        const auto inOrder = windowInstruments(kind);
        ASSERT_EQ(inOrder.size(), 6u);
        for (int button = 1; button <= 6; ++button) {
            const Instrument *instrument = instrumentAt(kind, button);
            ASSERT_NE(instrument, nullptr);
            EXPECT_EQ(instrument->id, ids[button - 1]) << windowName(kind).toStdString();
            EXPECT_EQ(instrument->window, kind);
            // These compare addresses, not contents: the lookups by button, by id and by window
            // must lead to the same table entry and not to copies.
            EXPECT_EQ(inOrder[button - 1], instrument);
            EXPECT_EQ(instrumentById(instrument->id), instrument);
            // The set spans all windows, and insert reports false for an id it already holds, so
            // an id used twice fails here.
            EXPECT_TRUE(seen.insert(instrument->id).second);
        }
    }
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_EQ(instrumentById(11)->toolTip, "All ORD");
    EXPECT_EQ(instrumentById(17)->menuName, "mnuXon");
}

// What must hold between the window table, the instrument table and the main window's toolbar
// and menus, whatever the values: the window table's own values are the design's, read by the
// exact-geometry tests of the windows.
TEST(WindowTraits, TheTablesAgree)
{
    std::set<int> mainButtons;
    std::set<QString> names, menuNames;
    for (WindowKind kind : allWindowKinds) {
        const WindowTraits &t = windowTraits(kind);
        SCOPED_TRACE(windowName(kind).toStdString());
        EXPECT_EQ(t.kind, kind);
        // Buttons 2 to 5 of the main toolbar open the four windows, one each, and lead back.
        EXPECT_GE(t.mainToolbarButton, 2);
        EXPECT_LE(t.mainToolbarButton, 5);
        EXPECT_TRUE(mainButtons.insert(t.mainToolbarButton).second);
        EXPECT_EQ(windowOfMainToolbarButton(t.mainToolbarButton), kind);
        EXPECT_TRUE(names.insert(windowName(kind)).second);
        EXPECT_TRUE(menuNames.insert(t.mainMenuName).second);
        // The menu's keyboard letter is one of its caption's.
        EXPECT_NE(t.mainMenuCaption.indexOf(QLatin1Char(t.mainMenuKey)), -1);
        // The stock windows show the close's time always and their amounts with four decimals.
        EXPECT_EQ(t.fourDecimals, t.timeLabelRule == TimeLabelRule::AlwaysClose);
        // Each window's six instruments are its menu's six entries and its toolbar's six buttons.
        const auto onButtons = windowInstruments(kind);
        const auto inMenu = menuEntries(kind);
        ASSERT_EQ(onButtons.size(), 6u);
        // Sets of pointers drop the order, which may differ between toolbar and menu, and compare
        // membership alone.
        EXPECT_EQ(std::set<const Instrument *>(onButtons.begin(), onButtons.end()),
                  std::set<const Instrument *>(inMenu.begin(), inMenu.end()));
        for (const Instrument *in : onButtons) {
            // Each entry must carry a label, also in the stock windows, where timeLabel returns
            // the fixed text whatever the entry holds.
            EXPECT_FALSE(in->timeLabel.isEmpty()) << in->id;
            EXPECT_EQ(timeLabel(kind, in->id), t.timeLabelRule == TimeLabelRule::AlwaysClose
                                                   ? QStringLiteral(" Close ")
                                                   : in->timeLabel);
        }
    }
    // The neighbours of the range 2 to 5 lead to no window, and the caller learns it from the
    // empty optional.
    EXPECT_EQ(windowOfMainToolbarButton(1), std::nullopt);
    EXPECT_EQ(windowOfMainToolbarButton(6), std::nullopt);
}

TEST(WindowTraits, StatisticsGridColumnsAndFormats)
{
    // The format arrays below carry no field names and match this list by position alone, so a
    // column inserted here shifts the meaning of each later format.
    const char *fields[] = {"Date",      "Close",       "Sign",      "DailyProfit",
                            "NetProfit", "TotalProfit", "TotalLoss", "ProfitPct",
                            "TotalDeal", "HitRatio",    "DealRatio", "PosTrdRatio",
                            "AvgProfit", "AvgLoss",     "MaxProfit", "MaxLoss"};
    for (int i = 0; i < statGridColumnCount; ++i) {
        EXPECT_STREQ(statGridColumns[i].field, fields[i]);
        EXPECT_EQ(statGridColumns[i].leftAligned, i == 2);
    }

    using F = NumberFormat;
    // Columns: Date, Close, Sign, DailyProfit, NetProfit, TotalProfit, TotalLoss, ProfitPct,
    // TotalDeal, HitRatio, DealRatio, PosTrdRatio, AvgProfit, AvgLoss, MaxProfit, MaxLoss.
    const StatGridFormats cur = {F::ShortDate,     F::Fixed,   F::Fixed,   F::Fixed,
                                 F::Fixed,         F::Fixed,   F::None,    F::Percent,
                                 F::GeneralNumber, F::Percent, F::Percent, F::Percent,
                                 F::Fixed,         F::Fixed,   F::Fixed,   F::Fixed};
    const StatGridFormats indx = {F::ShortDate,     F::Fixed,   F::Standard, F::Fixed,
                                  F::Fixed,         F::Fixed,   F::Fixed,    F::Percent,
                                  F::GeneralNumber, F::Percent, F::Percent,  F::Percent,
                                  F::Fixed,         F::Fixed,   F::Fixed,    F::Fixed};
    // The stock windows have two sets. Amounts are laid out without a format and get four decimals
    // in the selected set: Close goes from None to FourDecimals, while the date, Sign, the
    // percentages and TotalDeal are the same in both.
    const StatGridFormats stockLaidOut = {F::ShortDate,     F::None,    F::Standard, F::None,
                                          F::None,          F::None,    F::None,     F::Percent,
                                          F::GeneralNumber, F::Percent, F::Percent,  F::Percent,
                                          F::None,          F::None,    F::None,     F::None};
    const F D = F::FourDecimals;
    const StatGridFormats stockSelected = {
        F::ShortDate,     D,          F::Standard, D,          D, D, D, F::Percent,
        F::GeneralNumber, F::Percent, F::Percent,  F::Percent, D, D, D, D};
    EXPECT_EQ(windowTraits(WindowKind::Cur).laidOutFormats, cur);
    EXPECT_EQ(selectedFormats(WindowKind::Cur), cur);
    EXPECT_EQ(windowTraits(WindowKind::Indx).laidOutFormats, indx);
    EXPECT_EQ(selectedFormats(WindowKind::Indx), indx);
    for (WindowKind kind : {WindowKind::Nyse1, WindowKind::Nasdaq1}) {
        EXPECT_EQ(windowTraits(kind).laidOutFormats, stockLaidOut);
        EXPECT_EQ(selectedFormats(kind), stockSelected);
    }
}

} // namespace
