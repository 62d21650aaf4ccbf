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
std::map<QDate, std::size_t> rowsByDate(const std::vector<QDate> &dates)
{
    std::map<QDate, std::size_t> rows;
    for (std::size_t r = 0; r < dates.size(); ++r)
        if (dates[r].isValid())
            rows[dates[r]] = r;
    return rows;
}

// For each column of a, the column of b with its name (-1 when b lacks it), found once.
std::vector<int> columnsOf(const jet::ResultSet &a, const jet::ResultSet &b)
{
    std::vector<int> columns(a.columnCount());
    for (std::size_t c = 0; c < a.columnCount(); ++c)
        columns[c] = b.columnIndex(a.columnName(c));
    return columns;
}

bool sameRow(const jet::ResultSet &a, std::size_t ra, const jet::ResultSet &b, std::size_t rb,
             const std::vector<int> &columns)
{
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const jet::Value va = a.value(ra, c);
        const jet::Value vb =
            columns[c] < 0 ? jet::Value{} : b.value(rb, static_cast<std::size_t>(columns[c]));
        if (jet::compareValues(va, vb) != 0)
            return false;
    }
    return true;
}

std::optional<std::string> versionOf(netfile::NetworkFile &file)
{
    try {
        jet::Recordset &version = file.versionSet();
        if (version.recordCount() == 0)
            return std::nullopt;
        version.moveFirst();
        const jet::Value verNo = version.field("VerNo");
        if (jet::isNull(verNo))
            return std::nullopt;
        return netfile::defaultText(verNo);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString signalName(const std::optional<Signal> &signal)
{
    return signal ? signalWord(*signal) : QStringLiteral("none");
}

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

bool NetworkDiff::identical() const
{
    if (versionChanged())
        return false;
    for (const InstrumentChange &change : instruments)
        if (change.changed())
            return false;
    return true;
}

NetworkDiff compareNetworkFiles(netfile::NetworkFile &older, netfile::NetworkFile &newer)
{
    NetworkDiff diff;
    diff.oldVersion = versionOf(older);
    diff.newVersion = versionOf(newer);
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
            change.name = after.displayName;
            change.oldName = before.name;
            change.newName = after.name;
            change.oldSignal = before.signal();
            change.newSignal = after.signal();
            if (before.newestRow)
                change.oldNewest = before.newestRow->date;
            if (after.newestRow)
                change.newNewest = after.newestRow->date;

            const auto oldRows = rowsByDate(before.rowDates);
            const auto newRows = rowsByDate(after.rowDates);
            const std::vector<int> columns = columnsOf(before.stat, after.stat);
            for (const auto &[date, row] : newRows) {
                const auto old = oldRows.find(date);
                if (old == oldRows.end()) {
                    if (change.daysAdded++ == 0)
                        change.firstAdded = date;
                } else if (!sameRow(before.stat, old->second, after.stat, row, columns)) {
                    if (change.rewrittenDays++ == 0)
                        change.firstRewritten = date;
                }
            }
            for (const auto &entry : oldRows)
                if (!newRows.contains(entry.first) && change.daysDropped++ == 0)
                    change.firstDropped = entry.first;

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
        if (!c.changed())
            continue;
        QStringList parts;
        if (c.nameChanged())
            parts.append(QStringLiteral("name %1 -> %2").arg(quoted(c.oldName), quoted(c.newName)));
        if (c.oldSignal != c.newSignal)
            parts.append(QStringLiteral("signal %1 -> %2")
                             .arg(signalName(c.oldSignal), signalName(c.newSignal)));
        if (c.daysAdded > 0)
            parts.append(
                QStringLiteral("%1 added from %2").arg(days(c.daysAdded), dateText(c.firstAdded)));
        if (c.daysDropped > 0)
            parts.append(QStringLiteral("%1 no longer in the file").arg(days(c.daysDropped)));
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
