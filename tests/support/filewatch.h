#pragma once

#include <string>
#include <sys/types.h>
#include <time.h>

namespace korvane::testsupport {

// A file's bytes, modification time and mode, to show that nothing changed it.
struct FileState {
    bool found = false;
    std::string bytes;
    timespec mtime{};
    mode_t mode = 0;

    static FileState of(const std::string &path);
    bool operator==(const FileState &o) const;
};

// Any write, close after opening for writing or change of attributes of the file, and any file
// created, removed or renamed in its folder, while watched (inotify).
class FileWatch {
public:
    FileWatch(const std::string &file, const std::string &dir);
    ~FileWatch();
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;

    bool ok() const { return m_fd >= 0; }
    // The events seen so far, as text ("" when none).
    std::string events();

private:
    int m_fd = -1;
};

} // namespace korvane::testsupport
