/*
 * Compares two network files instrument by instrument and puts the outcome into words.
 * compareNetworkFiles computes the same selection from both files, pairs their rows by calendar
 * day and counts days added, dropped and rewritten; diffText then writes one line for each
 * instrument that changed. For the rewritten days, columnsOf matches the columns by name once and
 * differingDays reads the cells through the views it found. Those views are used only while the
 * two selections they were taken from are alive.
 */
#include "instrument/board/networkdiff.h"

#include "core/formats.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "jet/qtvalue.h"
#include "netfile/startupdecisions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korvane::instrument {

namespace {

// The rows by calendar day, in date order; a day twice keeps its last row.
std::vector<std::pair<QDate, std::size_t>> rowsByDate(const std::vector<QDate> &dates)
{
    std::vector<std::pair<QDate, std::size_t>> rows;
    rows.reserve(dates.size());
    // A row without a valid date is left out here, so it counts neither as added nor as dropped.
    for (std::size_t r = 0; r < dates.size(); ++r)
        if (dates[r].isValid())
            rows.emplace_back(dates[r], r);
    const auto byDate = [](const auto &x, const auto &y) { return x.first < y.first; };
    // Sorting is skipped when the rows are in order already. It has to be stable: rows of the same
    // day keep their row order, and the step below relies on that to keep the last one.
    if (!std::is_sorted(rows.begin(), rows.end(), byDate))
        std::stable_sort(rows.begin(), rows.end(), byDate);
    // Packs the list in place; kept counts the days written so far and never passes k, so no
    // unread entry is overwritten. Monday in rows 0 and 1 and Tuesday in row 2 become Monday with
    // row 1 and Tuesday with row 2.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (kept > 0 && rows[kept - 1].first == rows[k].first)
            rows[kept - 1] = rows[k];
        else
            rows[kept++] = rows[k];
    }
    rows.resize(kept);
    return rows;
}

// The columns of a compared with the columns of b that have their names (-1 where b lacks one),
// with each column's stored cells, looked up once per instrument.
struct ColumnPair {
    std::size_t a = 0;
    int b = -1;
    // Left at their defaults when b lacks the column; sameType then stays false and the cells are
    // compared as values.
    jet::Table::ColumnView viewA, viewB;
    bool sameType = false;
};

// The result has one entry per column of a, in a's order, so p.a equals the entry's index.
std::vector<ColumnPair> columnsOf(const jet::ResultSet &a, const jet::ResultSet &b)
{
    std::vector<ColumnPair> columns(a.columnCount());
    for (std::size_t c = 0; c < a.columnCount(); ++c) {
        ColumnPair &p = columns[c];
        p.a = c;
        p.b = b.columnIndex(a.columnName(c));
        if (p.b < 0)
            continue;
        p.viewA = a.columnView(c);
        p.viewB = b.columnView(static_cast<std::size_t>(p.b));
        p.sameType = p.viewA.present && p.viewB.present && p.viewA.type == p.viewB.type;
    }
    return columns;
}

// For each day both files hold (the rows of a and of b, as pairs), whether any field differs:
// compared a column at a time, so that each column's cells are read in one pass.
std::vector<char> differingDays(const jet::ResultSet &a, const jet::ResultSet &b,
                                const std::vector<std::pair<std::size_t, std::size_t>> &days,
                                const std::vector<ColumnPair> &columns)
{
    // One flag per entry of days, in the same order, so the caller can match index i with its own
    // list of dates.
    std::vector<char> differs(days.size(), 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tableRows;
    tableRows.reserve(days.size());
    // Column views are indexed by the row in the table, value() by the row in the result set. The
    // table rows are looked up once here instead of once per column.
    for (const auto &[ra, rb] : days)
        tableRows.emplace_back(a.tableRow(ra), b.tableRow(rb));
    // Takes the index into days, not a table row. Where b lacks the column, a default value stands
    // in for its cell.
    const auto differsAsValues = [&](const ColumnPair &p, std::size_t i) {
        const jet::Value va = a.value(days[i].first, p.a);
        const jet::Value vb =
            p.b < 0 ? jet::Value{} : b.value(days[i].second, static_cast<std::size_t>(p.b));
        return jet::compareValues(va, vb) != 0;
    };
    // Cells stored alike are the same; any other pair of cells is compared as values.
    const auto pass = [&](const ColumnPair &p, const auto &storedAlike) {
        // A day already found to differ is not looked at again in later columns.
        for (std::size_t i = 0; i < days.size(); ++i)
            if (!differs[i] && !storedAlike(tableRows[i].first, tableRows[i].second))
                differs[i] = differsAsValues(p, i);
    };
    for (const ColumnPair &p : columns) {
        const jet::Table::ColumnView &x = p.viewA, &y = p.viewB;
        // Two cells are alike when both are absent, or both are present with equal contents.
        // Presence is tested first, so the contents of an absent cell are not compared.
        const auto byStored = [&](const auto *xs, const auto *ys) {
            pass(p, [&](std::uint32_t ra, std::uint32_t rb) {
                return x.present[ra] == y.present[rb] && (!x.present[ra] || xs[ra] == ys[rb]);
            });
        };
        // Direct comparison needs the same type and the same kind of array on both sides. It only
        // proves cells equal: two NaN doubles are not == and go on to compareValues, which
        // decides. In the last branch the test is always false, so every cell takes that slower
        // way.
        if (p.sameType && x.ints && y.ints)
            byStored(x.ints, y.ints);
        else if (p.sameType && x.doubles && y.doubles)
            byStored(x.doubles, y.doubles);
        else if (p.sameType && x.texts && y.texts)
            byStored(x.texts, y.texts);
        else
            pass(p, [](std::uint32_t, std::uint32_t) { return false; });
    }
    return differs;
}

QString signalName(const std::optional<Signal> &signal)
{
    return signal ? signalWord(*signal) : QStringLiteral("none");
}

// The quotation marks tell an instrument that is really named none from one that has no row.
QString quoted(const std::optional<QString> &name)
{
    return name ? QStringLiteral("\"%1\"").arg(*name) : QStringLiteral("none");
}

QString trainDateText(const jet::Value &date)
{
    return jet::isNull(date) ? QStringLiteral("none")
                             : QString::fromStdString(netfile::defaultText(date));
}

QString days(int n)
{
    return n == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(n);
}

} // namespace

// A version present in only one file counts as a change, because the two optionals then differ.
bool NetworkDiff::identical() const
{
    if (versionChanged())
        return false;
    for (const InstrumentChange &change : instruments)
        if (change.changed())
            return false;
    return true;
}

// Each instrument gets an entry, changed or not, grouped by window kind; leaving out the unchanged
// ones is up to diffText.
NetworkDiff compareNetworkFiles(netfile::NetworkFile &older, netfile::NetworkFile &newer)
{
    NetworkDiff diff;
    diff.oldVersion = netfile::fileVersion(older.versionSet());
    diff.newVersion = netfile::fileVersion(newer.versionSet());
    SelectionOptions options;
    options.chart = false;
    options.locale = QLocale::c(); // advice lines compared as the same texts in both
    for (WindowKind kind : allWindowKinds) {
        for (const Instrument *in : windowInstruments(kind)) {
            // Both selections use the same options, so a difference between them comes from the
            // files and not from the settings.
            const InstrumentSelection before = computeSelection(older, kind, in->id, options);
            const InstrumentSelection after = computeSelection(newer, kind, in->id, options);
            InstrumentChange change;
            change.id = in->id;
            change.window = kind;
            // The display name only labels the line; whether the name changed is decided from the
            // two optional names below.
            change.name = after.displayName;
            change.oldName = before.name;
            change.newName = after.name;
            change.oldSignal = before.signal();
            change.newSignal = after.signal();
            if (before.newestRow)
                change.oldNewest = before.newestRow->date;
            if (after.newestRow)
                change.newNewest = after.newestRow->date;

            // Both files' days in date order, walked side by side.
            const auto oldRows = rowsByDate(before.rowDates);
            const auto newRows = rowsByDate(after.rowDates);
            const std::vector<ColumnPair> columns = columnsOf(before.stat, after.stat);
            auto old = oldRows.begin();
            std::vector<std::pair<std::size_t, std::size_t>> common; // rows of one day in both
            std::vector<QDate> commonDates;
            // Each day occurs once per list, so the shared days cannot outnumber the shorter list.
            common.reserve(std::min(oldRows.size(), newRows.size()));
            commonDates.reserve(common.capacity());
            // The count before the increment is 0 only for the first call. The walk goes in date
            // order, so that date is the earliest.
            const auto dropped = [&](const QDate &date) {
                if (change.daysDropped++ == 0)
                    change.firstDropped = date;
            };
            // Old days 1, 2, 4 and new days 2, 3, 4, 5: day 1 is dropped, 2 is shared, 3 is added,
            // 4 is shared and 5 is added. That gives one day dropped and two added, with 3 as the
            // first added. Both lists must be sorted and free of duplicates, as rowsByDate leaves
            // them.
            for (const auto &[date, row] : newRows) {
                for (; old != oldRows.end() && old->first < date; ++old)
                    dropped(old->first);
                // The loop above stopped at an old day not before date, so if it is not later
                // either, the two are the same day.
                if (old == oldRows.end() || date < old->first) {
                    if (change.daysAdded++ == 0)
                        change.firstAdded = date;
                    continue;
                }
                common.emplace_back(old->second, row);
                commonDates.push_back(date);
                ++old;
            }
            // Old days after the newest day of the newer file are still waiting here; the loop
            // above never reached them.
            for (; old != oldRows.end(); ++old)
                dropped(old->first);
            const std::vector<char> rewritten =
                differingDays(before.stat, after.stat, common, columns);
            // The increment sits behind the test, so only rewritten days are counted.
            for (std::size_t i = 0; i < rewritten.size(); ++i)
                if (rewritten[i] && change.rewrittenDays++ == 0)
                    change.firstRewritten = commonDates[i];

            if (before.training) {
                change.oldNewTraining = before.training->newTraining;
                change.oldNewTrainDate = before.training->newTrainDate;
            }
            if (after.training) {
                change.newTraining = after.training->newTraining;
                change.newTrainDate = after.training->newTrainDate;
            }
            change.adviceChanged = before.adviceLines != after.adviceLines;
            diff.instruments.push_back(std::move(change));
        }
    }
    return diff;
}

QString diffText(const NetworkDiff &diff, const QLocale &locale, const core::DateWriter &writeDate)
{
    const auto dateText = [&](const QDate &date) {
        return writeDate ? writeDate(date) : core::formatShortDate(date, locale);
    };
    QString out;
    if (diff.versionChanged())
        out += QStringLiteral("File version: %1 -> %2\n")
                   .arg(diff.oldVersion ? QString::fromStdString(*diff.oldVersion)
                                        : QStringLiteral("none"),
                        diff.newVersion ? QString::fromStdString(*diff.newVersion)
                                        : QStringLiteral("none"));
    for (const InstrumentChange &c : diff.instruments) {
        // The conditions below cover the same cases as changed(), so a line that is written has at
        // least one part.
        if (!c.changed())
            continue;
        QStringList parts;
        if (c.nameChanged())
            parts.append(QStringLiteral("name %1 -> %2").arg(quoted(c.oldName), quoted(c.newName)));
        // Also true when only one file has a signal; the other side then reads none.
        if (c.oldSignal != c.newSignal)
            parts.append(QStringLiteral("signal %1 -> %2")
                             .arg(signalName(c.oldSignal), signalName(c.newSignal)));
        if (c.daysAdded > 0)
            parts.append(
                QStringLiteral("%1 added from %2").arg(days(c.daysAdded), dateText(c.firstAdded)));
        if (c.daysDropped > 0)
            parts.append(QStringLiteral("%1 no longer in the file").arg(days(c.daysDropped)));
        // The order matters. A flag newly set is caught by newlyTrained, so a changed flag in the
        // second branch has gone from set to unset. A changed date with the flag set in both files
        // is caught there too, which leaves the third branch for files that both have it unset.
        if (c.newlyTrained())
            parts.append(QStringLiteral("newly trained %1").arg(trainDateText(c.newTrainDate)));
        else if (c.trainingFlagChanged())
            parts.append(QStringLiteral("new training no longer announced"));
        else if (c.trainDateChanged())
            parts.append(QStringLiteral("new-training date %1 -> %2")
                             .arg(trainDateText(c.oldNewTrainDate), trainDateText(c.newTrainDate)));
        if (c.adviceChanged)
            parts.append(QStringLiteral("advice changed"));
        if (c.rewrittenDays > 0)
            parts.append(QStringLiteral("history rewritten: %1 from %2")
                             .arg(days(c.rewrittenDays), dateText(c.firstRewritten)));
        out += QStringLiteral("%1 (%2): %3\n")
                   .arg(c.name, windowName(c.window), parts.join(QStringLiteral("; ")));
    }
    return out.isEmpty() ? QStringLiteral("No changes.\n") : out;
}

} // namespace korvane::instrument
