/*
 * Builds the briefing page and hands it the ledger's recorded days through a callback, while a
 * LedgerError ends as text in ledgerProblem.
 */
#include "ledger/livebriefing.h"

#include "instrument/logic/instrumenttable.h"
#include "ledger/ledger.h"

#include <map>
#include <memory>

namespace korvane::ledger {

instrument::briefing::Briefing liveBriefing(netfile::NetworkFile &file, netfile::NetworkFile *since,
                                            instrument::briefing::BriefingOptions options,
                                            const std::string &dataFolder, QString *ledgerProblem)
{
    // Every day is read before the page is worked out: a ledger that fails midway leaves no
    // half-filled Live group.
    std::map<int, std::vector<instrument::live::PublishedDay>> days;
    bool withLedger = false;
    try {
        const std::string path = ledgerPathIn(dataFolder);
        if (const auto book = path.empty() ? nullptr : Ledger::open(path, Ledger::Mode::ReadOnly)) {
            std::vector<int> ids = options.ids;
            if (ids.empty())
                for (const instrument::Instrument &in : instrument::instruments())
                    ids.push_back(in.id);
            for (int id : ids)
                days[id] = book->days(id);
            // Set only after the last id was read: an error on a later id leaves it false, and the
            // days already in the map go unused.
            withLedger = true;
        }
    } catch (const LedgerError &e) {
        if (ledgerProblem)
            *ledgerProblem = QString::fromUtf8(e.what());
    }
    // The callback refers to the local map, so it may be called only until this function returns.
    if (withLedger)
        options.published = [&days](int id) { return days[id]; };
    return instrument::briefing::briefingFor(file, since, options);
}

} // namespace korvane::ledger
