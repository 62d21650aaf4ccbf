#include "instrument/board/networkdiff.h"

#include "core/formats.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "jet/qtvalue.h"
#include "netfile/startupdecisions.h"

#include <map>

namespace korvane::instrument {

namespace {

// Row numbers by calendar day, of the rows a date orders; a day twice keeps its last row.
std::map<QDate, std::size_t> rowsByDate(const jet::ResultSet &stat)
{
    std::map<QDate, std::size_t> rows;
    const int dateColumn = stat.columnIndex("Date");
    if (dateColumn < 0)
        return rows;
    for (std::size_t r = 0; r < stat.rowCount(); ++r) {
        const jet::Value d = stat.value(r, static_cast<std::size_t>(dateColumn));
        if (const auto *dt = std::get_if<jet::DateTime>(&d))
            rows[jet::toQDate(*dt)] = r;
    }
    return rows;
}

bool sameRow(const jet::ResultSet &a, std::size_t ra, const jet::ResultSet &b, std::size_t rb)
{
    for (std::size_t c = 0; c < a.columnCount(); ++c) {
        const int other = b.columnIndex(a.columnName(c));
        const jet::Value va = a.value(ra, c);
        const jet::Value vb =
            other < 0 ? jet::Value{} : b.value(rb, static_cast<std::size_t>(other));
        if (jet::compareValues(va, vb) != 0)
            return false;
    }
    return true;
}

struct Training {
    jet::Value flag, date;
};

Training trainingOf(netfile::NetworkFile &file, int id)
{
    Training t;
    try {
        jet::Recordset &idname = file.idnameSet();
        if (idname.seekEqual(jet::Value{std::int64_t{id}})) {
            t.flag = idname.field("NewTraining");
            t.date = idname.field("NewTrainDate");
        }
    } catch (const std::exception &) {
        // A file without the fields: nothing to compare.
    }
    return t;
}

QString signalName(const std::optional<Signal> &signal)
{
    if (!signal)
        return QStringLiteral("none");
    return *signal == Signal::Buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

QString days(int n)
{
    return n == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(n);
}

} // namespace

bool NetworkDiff::identical() const
{
    for (const InstrumentChange &change : instruments)
        if (change.changed())
            return false;
    return true;
}

NetworkDiff compareNetworkFiles(netfile::NetworkFile &older, netfile::NetworkFile &newer)
{
    NetworkDiff diff;
    SelectionOptions options;
    options.chart = false;
    options.locale = QLocale::c(); // advice lines compared as the same texts in both
    for (WindowKind kind : allWindowKinds) {
        for (const Instrument *in : windowInstruments(kind)) {
            const InstrumentSelection before = computeSelection(older, kind, in->id, options);
            const InstrumentSelection after = computeSelection(newer, kind, in->id, options);
            InstrumentChange change;
            change.id = in->id;
            change.window = kind;
            change.name =
                after.name && !after.name->isEmpty() ? *after.name : in->toolTip.trimmed();
            if (before.summary)
                change.oldSignal = before.summary->signal;
            if (after.summary)
                change.newSignal = after.summary->signal;
            if (before.newestRow)
                change.oldNewest = before.newestRow->date;
            if (after.newestRow)
                change.newNewest = after.newestRow->date;

            const auto oldRows = rowsByDate(before.stat);
            const auto newRows = rowsByDate(after.stat);
            const QDate oldNewest = oldRows.empty() ? QDate() : oldRows.rbegin()->first;
            for (const auto &[date, row] : newRows) {
                const auto old = oldRows.find(date);
                if (old == oldRows.end()) {
                    if (!oldNewest.isValid() || date > oldNewest)
                        ++change.daysAdded;
                    continue;
                }
                if (!sameRow(before.stat, old->second, after.stat, row)) {
                    if (change.rewrittenDays++ == 0)
                        change.firstRewritten = date;
                }
            }
            for (const auto &entry : oldRows)
                if (!newRows.contains(entry.first))
                    ++change.daysDropped;

            const Training t0 = trainingOf(older, in->id);
            const Training t1 = trainingOf(newer, in->id);
            change.newlyTrained = jet::compareValues(t0.flag, t1.flag) != 0 ||
                                  jet::compareValues(t0.date, t1.date) != 0;
            const auto *flag = std::get_if<bool>(&t1.flag);
            change.newTraining = flag && *flag;
            change.newTrainDate = QString::fromStdString(netfile::defaultText(t1.date));
            change.adviceChanged = before.adviceLines != after.adviceLines;
            diff.instruments.push_back(std::move(change));
        }
    }
    return diff;
}

QString diffText(const NetworkDiff &diff, const QLocale &locale)
{
    QString out;
    for (const InstrumentChange &c : diff.instruments) {
        if (!c.changed())
            continue;
        QStringList parts;
        if (c.oldSignal != c.newSignal)
            parts.append(QStringLiteral("signal %1 -> %2")
                             .arg(signalName(c.oldSignal), signalName(c.newSignal)));
        if (c.daysAdded > 0)
            parts.append(QStringLiteral("%1 added").arg(days(c.daysAdded)));
        if (c.daysDropped > 0)
            parts.append(QStringLiteral("%1 no longer in the file").arg(days(c.daysDropped)));
        if (c.newlyTrained)
            parts.append(c.newTraining ? QStringLiteral("newly trained %1").arg(c.newTrainDate)
                                       : QStringLiteral("training information changed"));
        if (c.adviceChanged)
            parts.append(QStringLiteral("advice changed"));
        if (c.rewrittenDays > 0)
            parts.append(
                QStringLiteral("history rewritten: %1 from %2")
                    .arg(days(c.rewrittenDays), core::formatShortDate(c.firstRewritten, locale)));
        out += QStringLiteral("%1 (%2): %3\n")
                   .arg(c.name, windowName(c.window), parts.join(QStringLiteral("; ")));
    }
    return out.isEmpty() ? QStringLiteral("No changes.\n") : out;
}

} // namespace korvane::instrument
