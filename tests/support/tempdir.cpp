#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace korvane::testsupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = buf.data();
}

TempDir::~TempDir()
{
    // A test may have taken the folder's permissions away: give them back to remove it.
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string &name) const
{
    return m_path + "/" + name;
}

} // namespace korvane::testsupport
