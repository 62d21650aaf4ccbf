/*
 * Keeps the fixed list of instruments and answers look-ups into it by id, by toolbar button and by
 * window. All of them go through instruments(), whose function-local static is built on the first
 * call and never changes, so the pointers handed out stay good until the program ends and nobody
 * frees them. Look-up by id indexes the array directly, the others scan it. The window lists are
 * sorted vectors of pointers, so sorting them leaves the table's own order alone.
 */
#include "instrument/logic/instrumenttable.h"

#include <algorithm>

namespace korvane::instrument {

namespace {

constexpr auto Cur = WindowKind::Cur;
constexpr auto Indx = WindowKind::Indx;
constexpr auto Nyse1 = WindowKind::Nyse1;
constexpr auto Nasdaq1 = WindowKind::Nasdaq1;

} // namespace

const std::array<Instrument, instrumentCount> &instruments()
{
    // Tool tips and captions are shown as they stand: "AU$ - US$" and "All ORD" differ from
    // their menu captions on purpose.
    static const std::array<Instrument, instrumentCount> table = {{
        {1, Cur, 1, "US$-DEM", "DEM", "US$-DM", 1, " 10AM EDT "},
        {2, Cur, 3, "US$-JPY", "JPY", "US$-JPY", 2, " 10AM EDT "},
        {3, Cur, 2, "GBP-US$", "GBP", "GBP-US$", 3, " 10AM EDT "},
        {4, Cur, 4, "NZ$-US$", "NZD", "NZ$-US$", 4, " 16PM EDT "},
        {5, Cur, 6, "AU$ - US$", "AUD", "AU$-US$", 6, " 16PM EDT "},
        {6, Indx, 1, "DAX 40", "DAX", "DAX 40", 2, " Close "},
        {7, Indx, 2, "FTSE 100", "FTSE", "FTSE 100", 3, " Close "},
        {8, Indx, 3, "S&P 500", "SP500", "S&P 500", 1, " Close "},
        {9, Indx, 4, "NZ 40", "NZ40", "NZ 40", 6, " Close "},
        {10, Indx, 5, "AEX", "AEX", "AEX", 4, " Close "},
        {11, Indx, 6, "All ORD", "AORD", "ALL Ordinaries", 5, " Close "},
        {12, Cur, 5, "US$-CHF", "CHF", "US$-CHF", 5, " 10AM EDT "},
        {13, Nyse1, 1, "Coca Cola", "mnuKO", "KO", 1, " Close "},
        {14, Nyse1, 2, "Philip Morris", "mnuMO", "MO", 2, " Close "},
        {15, Nyse1, 3, "General Electric", "mnuGE", "GE", 3, " Close "},
        {16, Nyse1, 4, "IBM", "mnuIBM", "IBM", 4, " Close "},
        {17, Nyse1, 5, "Exxon", "mnuXon", "XON", 5, " Close "},
        {18, Nyse1, 6, "Wall Mart", "mnuWMT", "WMT", 6, " Close "},
        {19, Nasdaq1, 1, "ORACLE", "mnuORCL", "ORCL", 1, " Close "},
        {20, Nasdaq1, 2, "3 COM", "mnuCOMS", "COMS", 2, " Close "},
        {21, Nasdaq1, 3, "CISCO", "mnuCSCO", "CSCO", 3, " Close "},
        {22, Nasdaq1, 4, "World COM", "mnuWCOM", "WCOM", 4, " Close "},
        {23, Nasdaq1, 5, "Intel Corp.", "mnuINTC", "INTC", 5, " Close "},
        {24, Nasdaq1, 6, "Microsoft Corp.", "mnuMSFT", "MSFT", 6, " Close "},
    }};
    return table;
}

const Instrument *instrumentById(int id)
{
    if (id < 1 || id > instrumentCount)
        return nullptr;
    // Entry n must stand at index n - 1: id 12, US$-CHF, is at index 11, after the indices,
    // although it belongs to Cur. A row out of id order would make this return the wrong
    // instrument.
    return &instruments()[id - 1];
}

const Instrument *instrumentAt(WindowKind window, int button)
{
    for (const auto &instrument : instruments())
        if (instrument.window == window && instrument.button == button)
            return &instrument;
    return nullptr;
}

std::vector<const Instrument *> windowInstruments(WindowKind window)
{
    std::vector<const Instrument *> result;
    for (const auto &instrument : instruments())
        if (instrument.window == window)
            result.push_back(&instrument);
    // The table is in id order, which is not button order: the Cur rows come with buttons 1, 3, 2,
    // 4, 6, 5.
    std::sort(result.begin(), result.end(),
              [](const Instrument *a, const Instrument *b) { return a->button < b->button; });
    return result;
}

QString displayName(int id, const std::optional<QString> &idnameName)
{
    // Blanks alone count as no name, but a name that passes is returned untrimmed.
    if (idnameName && !idnameName->trimmed().isEmpty())
        return *idnameName;
    const Instrument *instrument = instrumentById(id);
    // An id outside the table still gets a readable name: 30 gives "instrument 30".
    return instrument ? instrument->menuCaption : QStringLiteral("instrument %1").arg(id);
}

std::vector<const Instrument *> menuEntries(WindowKind window)
{
    std::vector<const Instrument *> result = windowInstruments(window);
    // Indx shows why a second sort is needed: its buttons start DAX 40, FTSE 100, S&P 500, its
    // menu S&P 500, DAX 40, FTSE 100.
    std::sort(result.begin(), result.end(), [](const Instrument *a, const Instrument *b) {
        return a->menuPosition < b->menuPosition;
    });
    return result;
}

} // namespace korvane::instrument
