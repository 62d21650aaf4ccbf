#pragma once

#include "ledger/ledger.h"
#include "netfile/networkfile.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane::ledger {

// What file published for each instrument's newest day, as the instrument window shows it (the
// selection, computeSelection): one day per instrument with a dated newest row, and the file's
// newest date and version.
FileRecord publishedBy(netfile::NetworkFile &file);

// The digest the ledger keeps of an instrument's advice lines (16 bytes of their SHA-256).
QByteArray adviceDigest(const QStringList &lines);

// Records what file published. Throws LedgerError when the ledger cannot be written.
RecordResult recordFile(Ledger &ledger, netfile::NetworkFile &file);

// The network files of a folder, the earlier downloads: regular files whose names end in .ntw or
// .zip (any case), by name. Throws LedgerError when the folder cannot be read.
std::vector<std::string> networkFilesIn(const std::string &folder);

// Opens a network file by path; tests pass their own.
using FileOpener = std::function<std::unique_ptr<netfile::NetworkFile>(const std::string &path)>;

// Opens an earlier download for recording: a network file (.ntw) as it is, a downloaded archive
// (.zip) through the reader process as an install reads it. The one place that reads such a file
// for the ledger. Throws netfile::OpenError with the reason (netfile::InstallationError when the
// reader is missing).
std::unique_ptr<netfile::NetworkFile> openDownload(const std::string &path);

// One file of a back-fill and what became of it.
struct FileOutcome {
    std::string path;
    std::optional<RecordResult> result; // none when the file could not be read
    QDate newest;                       // the file's newest date, when read
    QString failure;                    // why it could not be read
};

// Records the files named, a folder standing for its network files (networkFilesIn), each in
// turn and in any order: the ledger keeps for every day what the earliest file said. A file that
// cannot be read is reported in its outcome and the rest go on. Throws LedgerError when the
// ledger cannot be written (what was recorded before stays), netfile::InstallationError when no
// file can be read.
std::vector<FileOutcome> recordFiles(Ledger &ledger, const std::vector<std::string> &paths,
                                     const FileOpener &open);

// "KOR030226.ntw: data to 02/03/2026, 24 days added", "... already recorded", "... cannot be
// read: why".
QString outcomeText(const FileOutcome &outcome, const QLocale &locale = QLocale());
// "3 files recorded (72 days added), 1 already recorded, 1 not read.", "1 file already
// recorded."; "No network file found." for none.
QString summaryText(const std::vector<FileOutcome> &outcomes);

} // namespace korvane::ledger
