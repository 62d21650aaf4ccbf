#pragma once

#include "core/filereplace.h"
#include "installer/archivefolder.h"
#include "installer/installplace.h"
#include "installer/preview.h"
#include "netfile/networkfile.h"

#include <QLocale>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Installing a new network file: reading what was offered, previewing it against the installed
// file, and replacing the installed file whole, the earlier one kept in the archive.
namespace korvane::installer {

// A file offered for installation, read and checked: a downloaded archive or a network file.
struct Candidate {
    std::string source;                         // the path as given
    std::string bytes;                          // the network file, exactly as read
    std::unique_ptr<netfile::NetworkFile> file; // its tables
};

// Reads path: a ZIP archive through the reader process (jet::readArchivedDatabase), a network
// file (told by its first bytes) as it is; anything else is refused as an archive, naming what it
// is. The tables must be a network file's. Throws netfile::OpenError with the reason, or
// netfile::InstallationError when the reader cannot be started.
Candidate readCandidate(const std::string &path);

// The preview of installing candidate over the installed file at installedPath ("" for none):
// `installed` is that file already open (the viewer's), else it is read here; a file there that
// cannot be read is named with why. Moves the record sets of both files.
Preview previewInstall(Candidate &candidate, netfile::NetworkFile *installed,
                       const std::string &installedPath, const QLocale &locale = QLocale());

// A file offered for installation with its preview.
struct ReadOffer {
    Candidate candidate;
    Preview preview;
};

// Reads the file offered at path and, at the same time in a second reader process, the installed
// file at installedPath ("" for none), then previews installing one over the other: on two cores
// the two reads take about as long as the longer one. Throws as readCandidate does.
ReadOffer readAndPreview(const std::string &path, const std::string &installedPath,
                         const QLocale &locale = QLocale());

// What a file's name offers to install: a downloaded archive (.zip) or a network file (.ntw), in
// any letter case; the viewer takes such a file dropped on it, and an archive named on its
// command line.
enum class OfferedFile { None, Archive, NetworkFile };
OfferedFile offeredFile(const std::string &name);

// A failure to install or restore; the installed file is as it was. The message says why.
class InstallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InstallOptions {
    int keep = defaultArchiveKeep; // earlier files kept in the archive
    // Writes the new file into its replacement; tests put a failing one here (a full disk).
    std::function<void(core::FileReplacement &, std::string_view bytes)> write;
};

struct InstallResult {
    std::string path;                  // the file installed
    std::string archived;              // the earlier file, kept in the archive ("" for none)
    std::vector<std::string> pruned;   // archived files removed beyond the keep
    std::vector<std::string> problems; // what could not be removed, and why
};

// Installs bytes at target.path: the folder is made if need be; the file there now is kept in the
// archive as archive/KOR-<replacedNewest>.ntw (a hard link, or a copy where the file system has
// none; nothing new when an identical file of that date is kept already) and synced; then the new
// file is written beside it, synced and renamed over it (core::replaceFile); then the archive is
// pruned to options.keep. A failure before the rename leaves the installed file and the archive
// as they were. Throws InstallError.
InstallResult installFile(std::string_view bytes, const InstallTarget &target,
                          const QDate &replacedNewest, const InstallOptions &options = {});

} // namespace korvane::installer
