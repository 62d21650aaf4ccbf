/*
 * Gathers the figures of a briefing and writes its page to disk. briefingOf builds one entry per
 * instrument from a single computed selection; addLiveRecord and compareBriefing then fill in
 * optional parts of the same Briefing in place, so they must come after it. briefingFor runs these
 * steps in that order, and writeBriefing renders the result and replaces the page in the target
 * folder.
 */
#include "instrument/briefing/briefing.h"

#include "core/filereplace.h"
#include "instrument/briefing/briefinghtml.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace korvane::instrument::briefing {

namespace {

QString fileNameOf(const netfile::NetworkFile &file)
{
    return QFileInfo(QFile::decodeName(file.path().c_str())).fileName();
}

} // namespace

QDate Briefing::newestDate() const
{
    // An invalid date stands for none found yet, so the first valid one is taken without a
    // comparison.
    QDate newest;
    for (const BriefingInstrument &in : instruments)
        if (in.board.newestDate.isValid() && (!newest.isValid() || in.board.newestDate > newest))
            newest = in.board.newestDate;
    return newest;
}

Briefing briefingOf(netfile::NetworkFile &file, const QDate &today, const std::vector<int> &ids)
{
    Briefing b;
    b.today = today;
    b.fileName = fileNameOf(file);
    SelectionOptions options;
    options.chart = false;
    for (WindowKind kind : allWindowKinds) {
        for (const Instrument *in : windowInstruments(kind)) {
            // The ids only filter. The order comes from the two loops, so asking for {5, 2} does
            // not put 5 first, and an id that matches no instrument adds nothing.
            if (!ids.empty() && std::find(ids.begin(), ids.end(), in->id) == ids.end())
                continue;
            const InstrumentSelection s = computeSelection(file, kind, in->id, options);
            BriefingInstrument entry;
            entry.board = boardRow(s, today);
            // Without data the sheet stays empty, but the entry is still added so that the board
            // can name the problem.
            if (s.shown())
                entry.sheet = trust::trustSheet(s);
            entry.advice = s.adviceLines;
            b.instruments.push_back(std::move(entry));
        }
    }
    return b;
}

void addLiveRecord(Briefing &briefing, const PublishedDays &published)
{
    briefing.withLiveRecord = true;
    for (BriefingInstrument &in : briefing.instruments) {
        if (!in.shown())
            continue;
        // An exception from the callback passes to the caller, with the instruments before this
        // one already filled in.
        const std::vector<live::PublishedDay> days = published(in.board.id);
        in.live = live::liveFigures(days, in.sheet);
        // The board's Live group stays empty without a recorded day, as on the Signal Board.
        if (!days.empty()) {
            in.board.liveHitRatio = in.live->hitRatio.published;
            in.board.rewrittenCount = static_cast<int>(in.live->rewrites.size());
        }
    }
}

void compareBriefing(Briefing &briefing, NetworkDiff diff, const QString &olderName)
{
    std::vector<InstrumentChange> named;
    for (BriefingInstrument &in : briefing.instruments) {
        // Cleared first, so that a second comparison leaves no signal of an earlier one on an
        // instrument the new diff does not name.
        in.board.comparedSignal.reset();
        for (const InstrumentChange &change : diff.instruments)
            if (change.id == in.board.id) {
                in.board.comparedSignal = change.oldSignal;
                named.push_back(change);
            }
    }
    // Only the changes of the instruments the briefing shows.
    diff.instruments = std::move(named);
    briefing.comparedWith = olderName;
    briefing.diff = std::move(diff);
}

Briefing briefingFor(netfile::NetworkFile &file, netfile::NetworkFile *since,
                     const BriefingOptions &options)
{
    // Fixed once here, so that every instrument's lateness is counted to the same day even when
    // the run passes midnight.
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    Briefing b = briefingOf(file, today, options.ids);
    if (!options.fileName.isEmpty())
        b.fileName = options.fileName;
    if (options.published)
        addLiveRecord(b, options.published);
    if (since)
        compareBriefing(b, compareNetworkFiles(*since, file),
                        options.olderName.isEmpty() ? fileNameOf(*since) : options.olderName);
    return b;
}

QString writeBriefing(const Briefing &briefing, const QString &dir, const QLocale &locale)
{
    // Rendered in memory before the disk is touched: if this throws, no folder is made and an
    // existing page stays as it was.
    const QByteArray bytes = briefingHtml(briefing, locale).toUtf8();
    if (!QDir().mkpath(dir))
        throw std::runtime_error(
            QStringLiteral("cannot make the folder %1").arg(dir).toUtf8().toStdString());
    const QString path = QDir(dir).filePath(QString::fromLatin1(briefingFileName));
    core::replaceFile(QFile::encodeName(path).toStdString(), [&bytes](core::FileReplacement &out) {
        out.writeAt(0, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
    return path;
}

QString writeBriefing(netfile::NetworkFile &file, const QString &dir, netfile::NetworkFile *since,
                      const BriefingOptions &options)
{
    return writeBriefing(briefingFor(file, since, options), dir, options.locale);
}

} // namespace korvane::instrument::briefing
