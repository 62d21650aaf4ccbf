/*
 * Takes snapshots of a file for comparison and collects inotify events on it and its folder as
 * text.
 */
#include "tests/support/filewatch.h"

#include <fstream>
#include <iterator>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::testsupport {

FileState FileState::of(const std::string &path)
{
    struct stat st {};
    // A missing file gives the default state, so two snapshots of a missing file compare equal.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    return {true,
            {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
            st.st_mtim,
            st.st_mode};
}

bool FileState::operator==(const FileState &o) const
{
    return found == o.found && bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && mode == o.mode;
}

FileWatch::FileWatch(const std::string &file, const std::string &dir)
{
    // Non-blocking, so that the read in events() fails once the queue is empty and ends its loop
    // instead of waiting for the next change.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    ::inotify_add_watch(m_fd, file.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB);
    ::inotify_add_watch(m_fd, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM);
}

FileWatch::~FileWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Reading empties the queue: a second call reports only what happened since the first.
std::string FileWatch::events()
{
    std::string seen;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0)
            break;
        for (char *p = buf; p < buf + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(p);
            seen += "mask 0x" + std::to_string(e->mask) + " " +
                    (e->len ? std::string(e->name) : std::string("(the file)")) + "; ";
            // Records vary in length: the padded name follows the fixed part.
            p += sizeof(inotify_event) + e->len;
        }
    }
    return seen;
}

} // namespace korvane::testsupport
