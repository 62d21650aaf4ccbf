#pragma once

#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The earlier network files, kept in archive/ beside the installed one and named by their newest
// date: archive/KOR-2026-12-11.ntw, a second file of the same date KOR-2026-12-11-2.ntw, one
// whose date could not be read KOR-undated.ntw.
namespace korvane::installer {

inline constexpr char archiveFolderName[] = "archive";
// Earlier files kept unless the setting says otherwise: each is tens of MB.
inline constexpr int defaultArchiveKeep = 10;

// What an archived file's name says.
struct ArchiveName {
    QDate newest; // invalid for an undated file
    int number = 1;
    bool operator==(const ArchiveName &) const = default;
};

// The file name for an archived file.
std::string archiveFileName(const ArchiveName &name);
// The name of an archived file read back; none for any other name.
std::optional<ArchiveName> parseArchiveFileName(const std::string &fileName);
// How korvane-ntw install --restore names it: "2026-12-11", "2026-12-11-2", "undated".
std::string archiveId(const ArchiveName &name);

struct ArchivedFile {
    std::string path;
    ArchiveName name;
    std::uint64_t size = 0;
    QDateTime installed; // when it was written, i.e. installed (its modification time)
};

// The archive folder beside a network file's folder (folder ends in '/').
std::string archiveFolder(const std::string &networkFolder);

// The regular files of the archive folder named as archived files, newest first (newest date,
// then the later of one date; undated ones last). Empty when there is no archive.
std::vector<ArchivedFile> listArchive(const std::string &networkFolder);

// Of a list in listArchive's order, the files beyond the newest keep (keep < 1 counts as 1).
std::vector<ArchivedFile> beyondKeep(const std::vector<ArchivedFile> &newestFirst, int keep);

// The archived file an id names (archiveId, or a date alone for the latest of that date); none
// when no file does.
std::optional<ArchivedFile> findArchived(const std::vector<ArchivedFile> &files,
                                         const std::string &id);

// The number of earlier files to keep: the setting install/archiveKeep (defaultArchiveKeep when
// unset or not a whole number of at least 1), and its change.
int archiveKeepSetting();
void setArchiveKeepSetting(int keep);

} // namespace korvane::installer
