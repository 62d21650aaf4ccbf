/*
 * Gathers the facts of a network file, turns facts and a comparison into warnings, and words the
 * outcome as lines of text. factsOf is the one step that reads an open file; warningsFor,
 * changeSummary, factsLine and previewLines work from plain values it or the comparison left
 * behind. previewLines builds the report from factsLine and changeSummary and takes the warnings
 * as already worded, so the dates in them keep the locale that was given to warningsFor.
 */
#include "installer/preview.h"

#include "core/formats.h"
#include "instrument/logic/instrumenttable.h"
#include "jet/qtvalue.h"
#include "netfile/notice.h"
#include "netfile/startupdecisions.h"

#include <algorithm>
#include <map>
#include <optional>

namespace korvane::installer {

namespace {

// An invalid date stands for "no data", so callers pass one unchecked and the sentence reads
// "none".
QString date(const QDate &d, const QLocale &locale)
{
    return d.isValid() ? core::formatShortDate(d, locale) : QStringLiteral("none");
}

QString namesOf(const std::vector<int> &ids)
{
    QStringList names;
    for (int id : ids)
        names << instrument::displayName(id, std::nullopt);
    return names.join(QStringLiteral(", "));
}

// Exactly 1 takes the singular; 0 gives "0 days".
QString plural(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

FileFacts factsOf(netfile::NetworkFile &file, std::uint64_t size)
{
    FileFacts facts;
    facts.size = size;
    // Without a newest date facts.newest stays a default QDate, which is invalid; warningsFor and
    // date() both rely on that.
    if (const auto newest = netfile::newestStatDate(file.statSet()))
        facts.newest = jet::toQDate(*newest);
    if (const jet::Table *stat = file.database().table("STAT")) {
        // The rows come instrument by instrument: each run of one id is looked at once.
        const int id = stat->columnIndex("id");
        // Starts empty, and an empty optional equals no number, so the first id is looked up
        // whatever it is. Ids 1, 1, 1, 2, 2 cost two lookups. Rows out of order would cost more
        // lookups but give the same set.
        std::optional<double> previous;
        // A table without an id column gives a negative index; testing it in the condition means
        // no row is read then.
        for (std::size_t r = 0; id >= 0 && r < stat->rowCount(); ++r) {
            if (stat->isNull(r, static_cast<std::size_t>(id)))
                continue;
            const double value = stat->number(r, static_cast<std::size_t>(id));
            if (previous == value)
                continue;
            previous = value;
            // The number must be whole as well as known: 3.5 is cut to 3 for the lookup, but 3.5
            // is not equal to 3, so it adds nothing.
            if (instrument::instrumentById(static_cast<int>(value)) &&
                value == static_cast<int>(value))
                facts.instruments.insert(static_cast<int>(value));
        }
    }
    // The count is tested before moving, since an empty set has no first record to read. Just the
    // first record supplies the version, and a null there leaves facts.version unset, which
    // previews show as "none".
    jet::Recordset &version = file.versionSet();
    if (version.recordCount() > 0) {
        version.moveFirst();
        const jet::Value verNo = version.field("VerNo");
        if (!jet::isNull(verNo))
            facts.version = netfile::defaultText(verNo);
    }
    facts.newTraining = netfile::newTrainingLines(file.idnameSet());
    return facts;
}

// Adds at most one warning of a kind, in the order older, missing instruments, rewritten history,
// other version. A null installed or diff switches off the tests that need it; the version test
// depends on the incoming file alone.
std::vector<Warning> warningsFor(const FileFacts &incoming, const FileFacts *installed,
                                 const instrument::NetworkDiff *diff, const QLocale &locale)
{
    std::vector<Warning> warnings;
    // An incoming file without any date counts as older than a dated one. Equal dates give no
    // warning, and neither does an installed file that has no date itself.
    if (installed && installed->newest.isValid() &&
        (!incoming.newest.isValid() || incoming.newest < installed->newest))
        warnings.push_back(
            {WarningKind::Older,
             QStringLiteral("This file is older than the installed one: its data end on %1, "
                            "those of the installed file on %2.")
                 .arg(date(incoming.newest, locale), date(installed->newest, locale))});

    // What counts as missing depends on the yardstick. If the incoming file has 1 and 2 and the
    // installed one 1, 2 and 5, only 5 is missing; with nothing installed, all the known
    // instruments except 1 and 2 are.
    std::vector<int> missing;
    for (const instrument::Instrument &in : instrument::instruments())
        if (!incoming.instruments.contains(in.id) &&
            (!installed || installed->instruments.contains(in.id)))
            missing.push_back(in.id);
    if (!missing.empty())
        warnings.push_back(
            {WarningKind::MissingInstruments,
             installed ? QStringLiteral("This file lacks %1 that the installed file has: %2.")
                             .arg(plural(static_cast<qsizetype>(missing.size()), "instrument",
                                         "instruments"),
                                  namesOf(missing))
                       : QStringLiteral("This file has no data for %1: %2.")
                             .arg(plural(static_cast<qsizetype>(missing.size()), "instrument",
                                         "instruments"),
                                  namesOf(missing))});

    // The days are summed over instruments, so one calendar day rewritten in three instruments
    // counts as three. With 2 days from 5 March in one and 3 days from 1 March in another, the
    // text says 5 days from 1 March on.
    if (diff) {
        int days = 0;
        QDate first;
        std::vector<int> ids;
        for (const instrument::InstrumentChange &c : diff->instruments) {
            if (c.rewrittenDays == 0)
                continue;
            days += c.rewrittenDays;
            ids.push_back(c.id);
            if (!first.isValid() || c.firstRewritten < first)
                first = c.firstRewritten;
        }
        if (days > 0)
            warnings.push_back(
                {WarningKind::RewritesHistory,
                 QStringLiteral("This file rewrites history: %1 that both files hold differ, "
                                "from %2 on (%3).")
                     .arg(plural(days, "day", "days"), date(first, locale), namesOf(ids))});
    }

    // A file without a version value gets no warning here. The version was kept as text, so it is
    // wrapped in a jet::Value again for the check.
    if (incoming.version && netfile::versionNeedsNotice(jet::Value{*incoming.version})) {
        const netfile::Notice notice = netfile::networkNewNotice();
        // Only the notice's first line is quoted, so the notice must have at least one. All four
        // texts go into a single arg call, which fills the markers in one pass: a percent sign in
        // the file's version text is not taken for a marker.
        warnings.push_back(
            {WarningKind::OtherVersion,
             QStringLiteral("%1: %2 This file was made for version %3 of KORVANE; this program "
                            "reads version %4.")
                 .arg(QString::fromStdString(notice.caption),
                      QString::fromStdString(notice.lines.front()),
                      QString::fromStdString(*incoming.version),
                      QString::fromLatin1(netfile::texts::currentVersion))});
    }
    return warnings;
}

bool Preview::has(WarningKind kind) const
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [kind](const Warning &w) { return w.kind == kind; });
}

// One pass sorts the instruments into lists by kind of change, and an instrument may land in
// several. The lists that are not empty then become lines in a fixed order.
QStringList changeSummary(const instrument::NetworkDiff &diff, const QLocale &locale)
{
    QStringList lines;
    if (diff.versionChanged())
        lines << QStringLiteral("File version: %1 -> %2")
                     .arg(diff.oldVersion ? QString::fromStdString(*diff.oldVersion)
                                          : QStringLiteral("none"),
                          diff.newVersion ? QString::fromStdString(*diff.newVersion)
                                          : QStringLiteral("none"));
    // Instruments grouped by what they share, in the board's order.
    const auto grouped = [](const std::vector<std::pair<QString, QString>> &items) {
        QStringList groups;
        // The map sorts its keys as text, so this list remembers the order in which they first
        // came up.
        std::vector<QString> keys;
        std::map<QString, QStringList> names;
        for (const auto &[key, name] : items) {
            if (!names.contains(key))
                keys.push_back(key);
            names[key] << name;
        }
        for (const QString &key : keys) {
            const QStringList &n = names[key];
            // Up to three instruments are named, more are counted: five that share "2 days" give
            // "2 days for 5 instruments".
            groups << (n.size() > 3
                           ? QStringLiteral("%1 for %2 instruments").arg(key).arg(n.size())
                           : QStringLiteral("%1 for %2").arg(key, n.join(QStringLiteral(", "))));
        }
        return groups.join(QStringLiteral("; "));
    };
    QStringList flips, trained, advice, names, noData;
    std::vector<std::pair<QString, QString>> added, dropped, rewritten;
    for (const instrument::InstrumentChange &c : diff.instruments) {
        // Both signals are dereferenced, which relies on flipped() holding only when both are
        // present.
        if (c.flipped())
            flips << QStringLiteral("%1 %2 -> %3")
                         .arg(c.name, instrument::signalWord(*c.oldSignal),
                              instrument::signalWord(*c.newSignal));
        if (c.oldSignal && !c.newSignal)
            noData << c.name;
        // The text is also the grouping key, so instruments are joined only if both the count and
        // the first day agree: 2 days from 1 March and 2 days from 2 March stay apart.
        if (c.daysAdded > 0)
            added.emplace_back(
                QStringLiteral("%1 from %2")
                    .arg(plural(c.daysAdded, "day", "days"), date(c.firstAdded, locale)),
                c.name);
        // No date goes into this key, so instruments that lost the same number of days share a
        // group even if the days differ.
        if (c.daysDropped > 0)
            dropped.emplace_back(plural(c.daysDropped, "day", "days"), c.name);
        if (c.rewrittenDays > 0)
            rewritten.emplace_back(
                QStringLiteral("%1 from %2")
                    .arg(plural(c.rewrittenDays, "day", "days"), date(c.firstRewritten, locale)),
                c.name);
        if (c.newlyTrained())
            trained << c.name;
        if (c.adviceChanged)
            advice << c.name;
        if (c.nameChanged())
            names << c.name;
    }
    const QString sep = QStringLiteral(", ");
    if (!flips.isEmpty())
        lines << QStringLiteral("Signals changed: %1").arg(flips.join(QStringLiteral("; ")));
    if (!added.empty())
        lines << QStringLiteral("Days added: %1").arg(grouped(added));
    if (!dropped.empty())
        lines << QStringLiteral("Days no longer in the file: %1").arg(grouped(dropped));
    if (!rewritten.empty())
        lines << QStringLiteral("History rewritten: %1").arg(grouped(rewritten));
    if (!noData.isEmpty())
        lines << QStringLiteral("No data any more: %1").arg(noData.join(sep));
    if (!trained.isEmpty())
        lines << QStringLiteral("Newly trained: %1").arg(trained.join(sep));
    if (!advice.isEmpty())
        lines << QStringLiteral("Advice changed: %1").arg(advice.join(sep));
    if (!names.isEmpty())
        lines << QStringLiteral("Names changed: %1").arg(names.join(sep));
    // Tested last, after the version line too: a file that differs in its version alone does not
    // read as unchanged.
    if (lines.isEmpty())
        lines << QStringLiteral("No changes.");
    return lines;
}

// The 24 is fixed text and not taken from the instrument table, so it must be kept in step with it
// by hand.
QString factsLine(const FileFacts &facts, const QLocale &locale)
{
    return QStringLiteral("data to %1, %2 of 24 instruments, version %3, %4")
        .arg(date(facts.newest, locale), QString::number(facts.instruments.size()),
             facts.version ? QString::fromStdString(*facts.version) : QStringLiteral("none"),
             locale.toString(static_cast<qulonglong>(facts.size)) + QStringLiteral(" bytes"));
}

QStringList previewLines(const Preview &preview, const QLocale &locale)
{
    QStringList lines;
    lines << QStringLiteral("New file: %1").arg(QString::fromStdString(preview.source));
    lines << QStringLiteral("  ") + factsLine(preview.incoming, locale);
    if (!preview.incoming.newTraining.empty()) {
        lines << QStringLiteral("  newly trained:");
        for (const std::string &line : preview.incoming.newTraining)
            lines << QStringLiteral("    ") + QString::fromStdString(line);
    }
    // Three cases: facts were read, a file is there but could not be read, or nothing is
    // installed. The problem text is looked at only when there are no facts.
    if (preview.installed) {
        lines << QStringLiteral("Installed file: %1")
                     .arg(QString::fromStdString(preview.installedPath));
        lines << QStringLiteral("  ") + factsLine(*preview.installed, locale);
    } else if (!preview.installedProblem.isEmpty()) {
        lines << QStringLiteral("Installed file: %1 cannot be read: %2")
                     .arg(QString::fromStdString(preview.installedPath), preview.installedProblem);
    } else {
        lines << QStringLiteral("Installed file: none");
    }
    // Identical bytes win over a comparison, so no list of changes follows even when diff is set.
    // The warnings below are still shown.
    if (preview.identical) {
        lines << QStringLiteral("The new file is the installed file: nothing to install.");
    } else if (preview.diff) {
        lines << QStringLiteral("Changes:");
        for (const QString &line : changeSummary(*preview.diff, locale))
            lines << QStringLiteral("  ") + line;
    }
    if (!preview.warnings.empty()) {
        lines << QStringLiteral("Warnings:");
        for (const Warning &w : preview.warnings)
            lines << QStringLiteral("  ! ") + w.text;
    }
    return lines;
}

} // namespace korvane::installer
