#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace korvane::core {

// Why a file could not be replaced; the message names the target, never the temporary file.
class FileReplaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<path> is not a regular file": the refusal to replace anything but a regular file.
std::string notRegularFileText(const std::string &path);

// Replaces the file at a path whole or not at all. The new content goes into a temporary file
// created exclusively, under a unique name, in the target's folder; commit() flushes it to disk,
// renames it over the target and syncs the folder. Until the rename the target is untouched, and a
// replacement that is destroyed or discarded before it removes its temporary file.
//
// Only a regular file is replaced: a target that exists as anything else (a device, a FIFO, a
// socket, a folder, or a symbolic link, whatever it points at) is refused, before anything is
// created and again just before the rename. A replaced file keeps its permission bits; a new one
// gets 0666 less the umask. Paths are in the file system's encoding (QFile::encodeName for a
// QString). Every failure is a FileReplaceError.
class FileReplacement {
public:
    explicit FileReplacement(std::string path);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    const std::string &path() const { return m_path; }
    const std::string &temporaryPath() const { return m_tempPath; }
    // The temporary file, open for reading and writing; -1 once committed or discarded.
    int fd() const { return m_fd; }

    // Writes all of size bytes at offset (the file grows as needed).
    void writeAt(std::uint64_t offset, const void *data, std::size_t size);

    void commit();
    // Closes and removes the temporary file; the target stays as it was.
    void discard() noexcept;

private:
    std::string m_path;
    std::string m_tempPath;
    int m_fd = -1;
    bool m_committed = false;
};

// Replaces path whole with what write puts into the replacement (through fd() or writeAt()). An
// exception thrown by write leaves path as it was, removes the temporary file and propagates.
void replaceFile(const std::string &path, const std::function<void(FileReplacement &)> &write);

} // namespace korvane::core
