/*
 * Turns network files into ledger records and puts the results into words. A list of paths is
 * first expanded to single files; each is opened through the caller's opener, reduced by
 * publishedBy to one FileRecord and handed to the ledger. The ledger's answer is kept in a
 * FileOutcome, from which the texts are made. A filled result there means the file was read, an
 * empty one that it was not, and both texts depend on this.
 */
#include "ledger/recording.h"

#include "core/formats.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "jet/qtvalue.h"
#include "jet/reader.h"
#include "netfile/startupdecisions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvane::ledger {

using instrument::live::PublishedDay;

QByteArray adviceDigest(const QStringList &lines)
{
    // The newline keeps the borders between lines in the digest: "ab", "c" and "a", "bc" hash
    // differently. Another separator, encoding or length would make new digests differ from those
    // the ledger already keeps.
    return QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(),
                                    QCryptographicHash::Sha256)
        .left(16);
}

FileRecord publishedBy(netfile::NetworkFile &file)
{
    FileRecord record;
    try {
        // With no newest date, or an error while reading it, record.newest stays an invalid date,
        // which outcomeText shows as "no dated rows".
        if (const std::optional<jet::DateTime> newest = netfile::newestStatDate(file.statSet()))
            record.newest = jet::toQDate(*newest);
    } catch (const std::exception &) {
        // A file without a readable newest date still records what each instrument showed.
    }
    record.version = QString::fromStdString(netfile::fileVersion(file.versionSet()).value_or(""));
    instrument::SelectionOptions options;
    options.chart = false;
    options.locale = QLocale::c(); // the advice lines as the same texts in every locale
    for (const instrument::Instrument &in : instrument::instruments()) {
        const instrument::InstrumentSelection s =
            instrument::computeSelection(file, in.window, in.id, options);
        // A recorded day is filed under its date, so an instrument without a dated newest row is
        // left out of the record.
        if (!s.newestRow || !s.newestRow->date.isValid())
            continue;
        PublishedDay day;
        day.id = in.id;
        day.date = s.newestRow->date;
        day.signal = s.signal();
        day.close = s.newestRow->close;
        if (s.summary)
            day.nextSignalDate = s.summary->nextSignalDate;
        // The position tells the stops apart: 0 and 1 belong to the profit advice, 2 and 3 to the
        // loss advice. When one advice is absent its pair keeps the defaults and the other pair
        // does not move.
        if (s.stop) {
            if (const auto &profit = s.stop->advice.profit) {
                day.stops[0] = profit->stop;
                day.stops[1] = profit->again;
            }
            if (const auto &loss = s.stop->advice.loss) {
                day.stops[2] = loss->stop;
                day.stops[3] = loss->again;
            }
        }
        day.adviceDigest = adviceDigest(s.adviceLines);
        day.fileNewest = record.newest;
        day.fileVersion = record.version;
        record.days.push_back(std::move(day));
    }
    return record;
}

RecordResult recordFile(Ledger &ledger, netfile::NetworkFile &file)
{
    return ledger.record(publishedBy(file));
}

std::unique_ptr<netfile::NetworkFile> openDownload(const std::string &path)
{
    // Only what follows the last dot counts: "x.ntw.zip" and "x.ZIP" are read as archives, and any
    // other name is opened as a plain network file.
    if (QFileInfo(QFile::decodeName(path.c_str()))
            .suffix()
            .compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0)
        return netfile::NetworkFile::openFile(path);
    // A download is read from its archive in the reader process, as an install reads it.
    try {
        jet::ArchivedDatabase read = jet::readArchivedDatabase(path);
        return netfile::NetworkFile::fromDatabase(std::move(read.db), path);
    } catch (const jet::ReaderUnavailable &e) {
        // The reader's errors become the same two types that openFile throws, so recordFiles can
        // tell an unusable installation from one bad file whichever way the file was read.
        throw netfile::InstallationError(e.what());
    } catch (const jet::ReadError &e) {
        throw netfile::OpenError(e.what(), e.reason());
    }
}

std::vector<std::string> networkFilesIn(const std::string &folder)
{
    const QDir dir(QFile::decodeName(folder.c_str()));
    if (!dir.exists() || !dir.isReadable())
        throw LedgerError("The folder " + folder + " cannot be read");
    std::vector<std::string> files;
    // Subfolders are not entered. Hidden files have to be asked for, as QDir leaves them out
    // otherwise.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString suffix = info.suffix().toLower();
        if (suffix == QLatin1String("ntw") || suffix == QLatin1String("zip"))
            files.push_back(QFile::encodeName(info.filePath()).toStdString());
    }
    return files;
}

std::vector<FileOutcome> recordFiles(Ledger &ledger, const std::vector<std::string> &paths,
                                     const FileOpener &open)
{
    std::vector<std::string> files;
    // All folders are expanded before the first file is recorded, so a folder that cannot be read
    // throws while the ledger is still untouched.
    for (const std::string &path : paths) {
        if (QFileInfo(QFile::decodeName(path.c_str())).isDir()) {
            const std::vector<std::string> inFolder = networkFilesIn(path);
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.push_back(path);
        }
    }
    std::vector<FileOutcome> outcomes;
    for (const std::string &path : files) {
        FileOutcome outcome;
        outcome.path = path;
        std::unique_ptr<netfile::NetworkFile> file;
        try {
            file = open(path);
        } catch (const netfile::InstallationError &) {
            throw; // no file can be read: the installation's fault, not this file's
        } catch (const netfile::OpenError &e) {
            // The reason is taken instead of the message because outcomeText puts the file's name
            // in front. This handler must stay above the one for std::exception, which would also
            // catch an OpenError.
            outcome.failure = QString::fromStdString(e.reason());
        } catch (const std::exception &e) {
            outcome.failure = QString::fromUtf8(e.what());
        }
        // Stands outside the try block so that a LedgerError ends the run and is not noted as this
        // file's failure.
        if (file) {
            const FileRecord record = publishedBy(*file);
            outcome.newest = record.newest;
            outcome.result = ledger.record(record);
        } else if (outcome.failure.isEmpty()) {
            // Reached when the opener returned null or threw with an empty text, so that
            // outcomeText has a reason to give.
            outcome.failure = QStringLiteral("it cannot be opened");
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

QString outcomeText(const FileOutcome &o, const QLocale &locale)
{
    const QString name = QFileInfo(QFile::decodeName(o.path.c_str())).fileName();
    if (!o.result)
        return QStringLiteral("%1: cannot be read: %2").arg(name, o.failure);
    const QString data =
        o.newest.isValid()
            ? QStringLiteral("data to %1").arg(core::formatShortDate(o.newest, locale))
            : QStringLiteral("no dated rows");
    if (!o.result->newFile)
        return QStringLiteral("%1: %2, already recorded").arg(name, data);
    QString text =
        QStringLiteral("%1: %2, %3 %4 added")
            .arg(name, data)
            .arg(o.result->daysAdded)
            .arg(o.result->daysAdded == 1 ? QStringLiteral("day") : QStringLiteral("days"));
    if (o.result->daysReplaced > 0)
        text += QStringLiteral(", %1 taken over from later files").arg(o.result->daysReplaced);
    return text;
}

QString summaryText(const std::vector<FileOutcome> &outcomes)
{
    if (outcomes.empty())
        return QStringLiteral("No network file found.");
    int recorded = 0, already = 0, unread = 0, added = 0;
    for (const FileOutcome &o : outcomes) {
        if (!o.result)
            ++unread;
        else if (o.result->newFile)
            ++recorded, added += o.result->daysAdded;
        else
            ++already;
    }
    // The first part names its files: "1 file already recorded, 2 not read."
    QStringList parts;
    // Looks at parts at the moment of the call, so only the first part gets the noun. With 0
    // recorded, 2 already recorded and 1 unread the text is "2 files already recorded, 1 not
    // read."
    const auto count = [&parts](int n) {
        if (!parts.isEmpty())
            return QString::number(n);
        return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
    };
    if (recorded > 0)
        parts << QStringLiteral("%1 recorded (%2 %3 added)")
                     .arg(count(recorded))
                     .arg(added)
                     .arg(added == 1 ? QStringLiteral("day") : QStringLiteral("days"));
    if (already > 0)
        parts << QStringLiteral("%1 already recorded").arg(count(already));
    if (unread > 0)
        parts << QStringLiteral("%1 not read").arg(count(unread));
    return parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace korvane::ledger
