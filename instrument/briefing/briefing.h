#pragma once

#include "instrument/board/networkdiff.h"
#include "instrument/board/signalboard.h"
#include "instrument/live/livefigures.h"
#include "instrument/trust/trustsheet.h"
#include "netfile/networkfile.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace korvane::instrument::briefing {

// One instrument of the briefing: its line on the board and its trust figures, both read from one
// selection.
struct BriefingInstrument {
    BoardRow board;
    trust::TrustSheet sheet; // empty without data
    QStringList advice;      // its advice lines, as the window lists them
    // Its live record, when the briefing has a ledger to read it from.
    std::optional<live::LiveFigures> live;
    bool shown() const { return board.problem.isEmpty(); }
};

struct Briefing {
    QDate today;                                 // lateness is counted to it
    QString fileName;                            // the network file's name
    std::vector<BriefingInstrument> instruments; // in the board's order
    QString comparedWith;                        // the older file's name; "" without one
    std::optional<NetworkDiff> diff;             // what changed since it
    bool withLiveRecord = false;                 // read from a ledger (addLiveRecord)

    // The newest date of any instrument; invalid when none has rows.
    QDate newestDate() const;
};

// The briefing of the instruments `ids` (all 24 when empty), in the board's order, each worked
// out from its selection as the board and the trust page work it out.
Briefing briefingOf(netfile::NetworkFile &file, const QDate &today,
                    const std::vector<int> &ids = {});

// What a ledger recorded for an instrument, oldest first; may throw saying why it cannot be read.
using PublishedDays = std::function<std::vector<live::PublishedDay>(int id)>;

// Gives each instrument with data its live record from `published` (the figures korvane-report
// --live prints) and the board its Live group, as the Signal Board fills it.
void addLiveRecord(Briefing &briefing, const PublishedDays &published);

// Marks each signal that differs from the older file's ("BUY (was SELL)") and keeps the list of
// changes.
void compareBriefing(Briefing &briefing, NetworkDiff diff, const QString &olderName);

struct BriefingOptions {
    QDate today;             // invalid: the computer's date
    std::vector<int> ids;    // empty: all 24
    QLocale locale;          // of the dates and numbers shown
    QString fileName;        // "": the network file's own name
    QString olderName;       // "": the older file's own name
    PublishedDays published; // the ledger's days; none: no live record on the page
};

// The briefing of `file`, compared with `since` when given, with the live record of
// options.published when set.
Briefing briefingFor(netfile::NetworkFile &file, netfile::NetworkFile *since = nullptr,
                     const BriefingOptions &options = {});

inline constexpr char briefingFileName[] = "index.html";

// Writes the page of a briefing to DIR/index.html, replacing it whole, and returns that path. The
// folder is made when it is missing. Throws core::FileReplaceError or std::runtime_error saying
// why it could not be written.
QString writeBriefing(const Briefing &briefing, const QString &dir,
                      const QLocale &locale = QLocale());
// Both steps: the briefing of `file` (compared with `since`) written into DIR.
QString writeBriefing(netfile::NetworkFile &file, const QString &dir,
                      netfile::NetworkFile *since = nullptr, const BriefingOptions &options = {});

} // namespace korvane::instrument::briefing
