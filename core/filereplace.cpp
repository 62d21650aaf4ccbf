#include "core/filereplace.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::core {

namespace {

std::string errorText(int error)
{
    return std::strerror(error);
}

// The folder a path lies in, as open() takes it.
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Throws unless path is missing or a regular file (judged without following a link). Returns
// whether it exists, with its status in st.
bool checkTarget(const std::string &path, struct stat &st)
{
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        throw FileReplaceError("cannot create " + path + ": " + errorText(errno));
    }
    if (!S_ISREG(st.st_mode))
        throw FileReplaceError(notRegularFileText(path));
    return true;
}

} // namespace

std::string notRegularFileText(const std::string &path)
{
    return path + " is not a regular file";
}

FileReplacement::FileReplacement(std::string path) : m_path(std::move(path))
{
    if (m_path.empty())
        throw FileReplaceError("cannot create a file without a name");
    struct stat st {};
    const bool exists = checkTarget(m_path, st);

    // ".NAME.tmp-XXXXXX" beside the target: the same file system, so the rename is atomic. The
    // name is cut short enough that the suffix always fits a file name.
    const std::size_t slash = m_path.find_last_of('/');
    const std::string name = m_path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1)) + "." +
        name.substr(0, 200) + ".tmp-";
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 8; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(62)];
        // O_EXCL: never a file (or a link planted there) that already exists.
        m_fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_tempPath = std::move(candidate);
        else if (errno != EEXIST)
            throw FileReplaceError("cannot create " + m_path + ": " + errorText(errno));
    }
    if (m_fd < 0)
        throw FileReplaceError("cannot create " + m_path + ": no unused temporary name");
    if (exists && ::fchmod(m_fd, st.st_mode & 07777) != 0) {
        const int error = errno;
        discard();
        throw FileReplaceError("cannot create " + m_path + ": " + errorText(error));
    }
}

FileReplacement::~FileReplacement()
{
    discard();
}

void FileReplacement::writeAt(std::uint64_t offset, const void *data, std::size_t size)
{
    if (m_fd < 0)
        throw FileReplaceError("cannot write " + m_path + ": the replacement is closed");
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileReplaceError("cannot write " + m_path + ": " + errorText(errno));
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void FileReplacement::commit()
{
    if (m_fd < 0)
        throw FileReplaceError("cannot write " + m_path + ": the replacement is closed");
    if (::fsync(m_fd) != 0)
        throw FileReplaceError("cannot write " + m_path + ": " + errorText(errno));
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        throw FileReplaceError("cannot write " + m_path + ": " + errorText(errno));
    // The target may have changed since the start.
    struct stat st {};
    checkTarget(m_path, st);
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        throw FileReplaceError("cannot replace " + m_path + ": " + errorText(errno));
    m_committed = true;
    // The rename is durable only once the folder is on disk.
    const std::string folder = folderOf(m_path);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        const int error = errno;
        if (dir >= 0)
            ::close(dir);
        throw FileReplaceError("cannot sync the folder of " + m_path + ": " + errorText(error));
    }
    ::close(dir);
}

void FileReplacement::discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_committed && !m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void replaceFile(const std::string &path, const std::function<void(FileReplacement &)> &write)
{
    FileReplacement replacement(path);
    write(replacement);
    replacement.commit();
}

} // namespace korvane::core
