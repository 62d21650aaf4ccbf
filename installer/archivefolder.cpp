/*
 * Turns the date and number of an archived network file into its file name and back, and uses
 * those names to list, sort and look up the files in the archive folder. The names alone carry the
 * date and number, so a file whose name does not parse is left out of the list. Both beyondKeep
 * and findArchived rely on the newest-first order that listArchive produces.
 */
#include "installer/archivefolder.h"

#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <sys/stat.h>
#include <system_error>

namespace korvane::installer {

namespace {

namespace fs = std::filesystem;

// The pattern in parseArchiveFileName spells this word out again, so the two must change together.
constexpr char undated[] = "undated";

// Newest first: later date, then the higher number; undated files after every dated one.
bool newerThan(const ArchivedFile &a, const ArchivedFile &b)
{
    if (a.name.newest.isValid() != b.name.newest.isValid())
        return a.name.newest.isValid();
    if (a.name.newest != b.name.newest)
        return a.name.newest > b.name.newest;
    if (a.name.number != b.name.number)
        return a.name.number > b.name.number;
    return a.installed > b.installed;
}

// The user's settings of KORVANE ($XDG_CONFIG_HOME/korvane/korvane.ini).
std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("korvane"), QStringLiteral("korvane"));
}

} // namespace

// The number is left out for the first file of a date: number 1 gives 2026-12-11, number 2 gives
// 2026-12-11-2.
std::string archiveId(const ArchiveName &name)
{
    std::string id = name.newest.isValid() ? name.newest.toString(Qt::ISODate).toStdString()
                                           : std::string(undated);
    if (name.number > 1)
        id += "-" + std::to_string(name.number);
    return id;
}

std::string archiveFileName(const ArchiveName &name)
{
    return "KOR-" + archiveId(name) + ".ntw";
}

std::optional<ArchiveName> parseArchiveFileName(const std::string &fileName)
{
    // At most six digits are taken for the number, which keeps std::stoi below within the range of
    // int.
    static const std::regex pattern(R"(KOR-(\d{4}-\d{2}-\d{2}|undated)(?:-([1-9]\d{0,5}))?\.ntw)");
    std::smatch m;
    if (!std::regex_match(fileName, m, pattern))
        return std::nullopt;
    ArchiveName name;
    if (m[1] != undated) {
        // The pattern checks only the digits' layout, so 2026-13-40 gets this far. It is refused
        // here, since an invalid date in an ArchiveName means undated.
        name.newest = QDate::fromString(QString::fromStdString(m[1]), Qt::ISODate);
        if (!name.newest.isValid())
            return std::nullopt;
    }
    name.number = m[2].matched ? std::stoi(m[2]) : 1;
    // One spelling for each name: KOR-2026-12-11-1.ntw is not the first of its date.
    if (m[2].matched && name.number < 2)
        return std::nullopt;
    return name;
}

std::string archiveFolder(const std::string &networkFolder)
{
    std::string folder = networkFolder;
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder + archiveFolderName + "/";
}

std::vector<ArchivedFile> listArchive(const std::string &networkFolder)
{
    std::vector<ArchivedFile> files;
    std::error_code ec;
    const std::string folder = archiveFolder(networkFolder);
    // A folder that is missing or cannot be read sets ec and ends the loop; no error is reported,
    // and the files found so far are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<ArchiveName> name =
            parseArchiveFileName(it->path().filename().string());
        struct stat st {};
        // Only regular files, judged without following a link: nothing else was put there.
        if (!name || ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        ArchivedFile file;
        file.path = it->path().string();
        file.name = *name;
        file.size = static_cast<std::uint64_t>(st.st_size);
        // Seconds and nanoseconds are joined into milliseconds: 1 s and 500000000 ns give 1500.
        file.installed = QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), newerThan);
    return files;
}

std::vector<ArchivedFile> beyondKeep(const std::vector<ArchivedFile> &newestFirst, int keep)
{
    // Raised to at least 1 before the cast, as a negative keep would become a huge unsigned
    // number. With 12 files and keep 10, the last two of the list are returned; with keep 0, all
    // but the first.
    const auto kept = static_cast<std::size_t>(std::max(keep, 1));
    if (newestFirst.size() <= kept)
        return {};
    return {newestFirst.begin() + static_cast<std::ptrdiff_t>(kept), newestFirst.end()};
}

// Exact ids are tried first, so a bare date reaches the second loop only when the list has no file
// numbered 1 for it. With just -2 and -3 of a date present, the date alone gives -3.
std::optional<ArchivedFile> findArchived(const std::vector<ArchivedFile> &files,
                                         const std::string &id)
{
    for (const ArchivedFile &f : files)
        if (archiveId(f.name) == id)
            return f;
    // A date alone: the latest file of that date (the list is newest first).
    for (const ArchivedFile &f : files)
        if (f.name.newest.isValid() && f.name.newest.toString(Qt::ISODate).toStdString() == id)
            return f;
    return std::nullopt;
}

int archiveKeepSetting()
{
    bool ok = false;
    const int keep = userSettings()->value(QStringLiteral("install/archiveKeep")).toInt(&ok);
    // An unset or non-numeric value leaves ok false and so gives the default, as do zero and
    // negative numbers.
    return ok && keep >= 1 ? keep : defaultArchiveKeep;
}

void setArchiveKeepSetting(int keep)
{
    // The settings object lives only for this statement, and its destructor writes the change out.
    userSettings()->setValue(QStringLiteral("install/archiveKeep"), std::max(keep, 1));
}

} // namespace korvane::installer
