#include "installer/networkinstall.h"

#include "jet/reader.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace korvane::installer {

namespace {

namespace fs = std::filesystem;

struct Identity {
    off_t size = -1;
    timespec modified{};
    ino_t inode = 0;
    bool operator==(const Identity &o) const
    {
        return size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && inode == o.inode;
    }
};

Identity identityOf(const std::string &path)
{
    Identity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.size = st.st_size;
        id.modified = st.st_mtim;
        id.inode = st.st_ino;
    }
    return id;
}

// Reads up to size bytes of fd from offset into buffer; fewer only at the file's end. Throws
// std::runtime_error naming why not.
std::size_t readAt(int fd, char *buffer, std::size_t size, off_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::runtime_error(std::strerror(errno));
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

class OpenFile {
public:
    explicit OpenFile(const std::string &path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd < 0)
            throw std::runtime_error(std::strerror(errno));
    }
    ~OpenFile() { ::close(m_fd); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    int fd() const { return m_fd; }
    off_t size() const
    {
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? st.st_size : 0;
    }

private:
    int m_fd;
};

// The whole file, read in one go into room of its size; throws std::runtime_error naming why not.
std::string readWhole(const std::string &path)
{
    const OpenFile file(path);
    std::string bytes(static_cast<std::size_t>(std::max<off_t>(0, file.size())), '\0');
    bytes.resize(readAt(file.fd(), bytes.data(), bytes.size(), 0));
    // A file that grew meanwhile: the rest too.
    char more[1 << 16];
    for (std::size_t n;
         (n = readAt(file.fd(), more, sizeof more, static_cast<off_t>(bytes.size()))) > 0;)
        bytes.append(more, n);
    return bytes;
}

// Whether the file at path holds exactly bytes: compared a block at a time, stopping at the first
// block that differs (two days' files of one size differ within their first pages).
bool holds(const std::string &path, std::string_view bytes)
{
    try {
        const OpenFile file(path);
        if (static_cast<std::uint64_t>(file.size()) != bytes.size())
            return false;
        std::vector<char> block(std::size_t{1} << 20);
        for (std::size_t at = 0;; at += block.size()) {
            const std::size_t n =
                readAt(file.fd(), block.data(), block.size(), static_cast<off_t>(at));
            if (n != std::min(block.size(), bytes.size() - at) ||
                std::memcmp(block.data(), bytes.data() + at, n) != 0)
                return false;
            if (at + n == bytes.size()) // and nothing beyond it
                return readAt(file.fd(), block.data(), 1, static_cast<off_t>(at + n)) == 0;
        }
    } catch (const std::exception &) {
        return false;
    }
}

void syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw InstallError("cannot sync " + folder + ": " + std::strerror(error));
    }
    ::close(fd);
}

void makeFolder(const std::string &folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw InstallError("cannot create the folder " + folder + ": " +
                           (ec ? ec.message() : std::string("something else is there")));
}

// Keeps the file at path in the archive under its date. Returns the archived file's path and
// whether it was made now (false: an identical one was kept already).
std::pair<std::string, bool> keepInArchive(const std::string &path, const std::string &folder,
                                           const QDate &newest)
{
    const std::string archive = archiveFolder(folder);
    makeFolder(archive);
    std::string current;
    for (int number = 1; number < 1000; ++number) {
        const std::string name = archive + archiveFileName({newest, number});
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) {
            if (S_ISREG(st.st_mode)) {
                if (current.empty())
                    current = readWhole(path);
                if (holds(name, current))
                    return {name, false};
            }
            continue;
        }
        if (::link(path.c_str(), name.c_str()) == 0) {
            syncFolder(archive);
            return {name, true};
        }
        if (errno == EEXIST)
            continue;
        // A file system without hard links: a copy, replaced whole like any file written.
        if (current.empty())
            current = readWhole(path);
        core::replaceFile(name, [&current](core::FileReplacement &r) {
            r.writeAt(0, current.data(), current.size());
        });
        return {name, true};
    }
    throw InstallError("cannot keep " + path + " in " + archive + ": no unused name");
}

} // namespace

OfferedFile offeredFile(const std::string &name)
{
    const auto endsWith = [&name](std::string_view ext) {
        return name.size() > ext.size() &&
               std::equal(ext.rbegin(), ext.rend(), name.rbegin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (endsWith(".zip"))
        return OfferedFile::Archive;
    if (endsWith(".ntw"))
        return OfferedFile::NetworkFile;
    return OfferedFile::None;
}

Candidate readCandidate(const std::string &path)
{
    Candidate candidate;
    candidate.source = path;
    try {
        if (jet::fileFormatOf(path) == jet::FileFormat::Jet) {
            // The bytes taken are those read: the file must not change in between.
            const Identity before = identityOf(path);
            try {
                candidate.bytes = readWhole(path);
            } catch (const std::exception &e) {
                throw netfile::OpenError("cannot read \"" + path + "\": " + e.what(), e.what());
            }
            candidate.file = netfile::NetworkFile::openFile(path);
            if (!(identityOf(path) == before) ||
                candidate.bytes.size() != static_cast<std::size_t>(before.size))
                throw netfile::OpenError("\"" + path + "\" changed while it was read",
                                         "it changed while it was read");
        } else {
            jet::ArchivedDatabase read = jet::readArchivedDatabase(path);
            candidate.bytes = std::move(read.bytes);
            candidate.file = netfile::NetworkFile::fromDatabase(std::move(read.db), path);
        }
    } catch (const jet::ReaderUnavailable &e) {
        throw netfile::InstallationError(e.what());
    } catch (const jet::ReadError &e) {
        throw netfile::OpenError(e.what(), e.reason());
    }
    return candidate;
}

namespace {

// The installed file read for a preview: its tables, or why they cannot be read.
struct InstalledRead {
    std::unique_ptr<netfile::NetworkFile> file;
    QString problem;
};

InstalledRead readInstalled(const std::string &installedPath)
{
    InstalledRead read;
    if (installedPath.empty() || !fs::exists(installedPath))
        return read;
    try {
        read.file = netfile::NetworkFile::openFile(installedPath);
    } catch (const netfile::OpenError &e) {
        read.problem = QString::fromStdString(e.reason());
    }
    return read;
}

Preview previewOf(Candidate &candidate, netfile::NetworkFile *installed,
                  const std::string &installedPath, const QString &installedProblem,
                  const QLocale &locale)
{
    Preview p;
    p.source = candidate.source;
    p.installedPath = installedPath;
    p.installedProblem = installedProblem;
    p.incoming = factsOf(*candidate.file, candidate.bytes.size());
    if (installed) {
        p.installed =
            factsOf(*installed,
                    static_cast<std::uint64_t>(std::max<off_t>(0, identityOf(installedPath).size)));
        p.identical = holds(installedPath, candidate.bytes);
        if (!p.identical)
            p.diff = instrument::compareNetworkFiles(*installed, *candidate.file);
    }
    p.warnings = warningsFor(p.incoming, p.installed ? &*p.installed : nullptr,
                             p.diff ? &*p.diff : nullptr, locale);
    return p;
}

} // namespace

Preview previewInstall(Candidate &candidate, netfile::NetworkFile *installed,
                       const std::string &installedPath, const QLocale &locale)
{
    InstalledRead read;
    if (!installed) {
        read = readInstalled(installedPath);
        installed = read.file.get();
    }
    return previewOf(candidate, installed, installedPath, read.problem, locale);
}

ReadOffer readAndPreview(const std::string &path, const std::string &installedPath,
                         const QLocale &locale)
{
    // The installed file is read on a thread of its own while this one reads the offer; the
    // future is waited for even when the offer cannot be read.
    std::future<InstalledRead> installed =
        std::async(std::launch::async, readInstalled, installedPath);
    ReadOffer offer;
    offer.candidate = readCandidate(path);
    InstalledRead read = installed.get();
    offer.preview =
        previewOf(offer.candidate, read.file.get(), installedPath, read.problem, locale);
    return offer;
}

InstallResult installFile(std::string_view bytes, const InstallTarget &target,
                          const QDate &replacedNewest, const InstallOptions &options)
{
    InstallResult result;
    result.path = target.path;
    makeFolder(target.folder);
    std::string made; // an archived file made now: taken back if the install fails
    struct stat st {};
    const bool replacing = ::lstat(target.path.c_str(), &st) == 0;
    try {
        if (replacing && S_ISREG(st.st_mode)) {
            auto [archived, isNew] = keepInArchive(target.path, target.folder, replacedNewest);
            result.archived = archived;
            if (isNew)
                made = archived;
        }
        core::replaceFile(target.path, [&](core::FileReplacement &r) {
            if (options.write)
                options.write(r, bytes);
            else
                r.writeAt(0, bytes.data(), bytes.size());
        });
    } catch (const std::exception &e) {
        // Taken back only while the earlier file is still installed: after the rename (a folder
        // that would not sync) the archive holds the only copy of it.
        struct stat now {};
        if (!made.empty() && ::lstat(target.path.c_str(), &now) == 0 && now.st_ino == st.st_ino)
            ::unlink(made.c_str());
        throw InstallError(e.what());
    }
    for (const ArchivedFile &old : beyondKeep(listArchive(target.folder), options.keep)) {
        if (::unlink(old.path.c_str()) == 0)
            result.pruned.push_back(old.path);
        else
            result.problems.push_back("cannot remove " + old.path + ": " + std::strerror(errno));
    }
    return result;
}

} // namespace korvane::installer
