#pragma once

#include "instrument/briefing/briefing.h"
#include "netfile/networkfile.h"

#include <QString>
#include <string>

namespace korvane::ledger {

// The briefing of `file` (compared with `since` when given) with the live record of the ledger in
// dataFolder, the user's data folder, when there is one: what korvane-report --html writes and
// what an install writes beside the archive, so that both pages are the same bytes. The ledger is
// only read. One that cannot be read leaves the page without its live record and says why in
// ledgerProblem; without a ledger the page is the briefing alone and ledgerProblem stays empty.
instrument::briefing::Briefing liveBriefing(netfile::NetworkFile &file, netfile::NetworkFile *since,
                                            instrument::briefing::BriefingOptions options,
                                            const std::string &dataFolder,
                                            QString *ledgerProblem = nullptr);

} // namespace korvane::ledger
