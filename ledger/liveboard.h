#pragma once

#include "instrument/board/signalboard.h"
#include "ledger/ledger.h"
#include "netfile/networkfile.h"

#include <vector>

namespace korvane::ledger {

// Fills the Signal Board's Live group of each row that has data: the live hit ratio and the
// count of published signals the file now shows differently, from what the ledger recorded for
// the instrument, judged by file (the rows' own file). Rows without a recorded day stay empty.
void fillLiveColumns(std::vector<instrument::BoardRow> &rows, const Ledger &ledger,
                     netfile::NetworkFile &file);

} // namespace korvane::ledger
