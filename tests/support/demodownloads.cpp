/*
 * Makes demo network files once per day number and wraps such bytes in a ZIP archive.
 */
#include "tests/support/demodownloads.h"

#include "tests/support/filebytes.h"
#include "tests/support/tempdir.h"
#include "tools/ntw/demo/demonetwork.h"
#include "tools/ntw/demo/ziparchive.h"

#include <map>
#include <mutex>

namespace korvane::testsupport {

const std::string &decemberDemoFile(int dayOfMonth)
{
    static std::mutex lock;
    static std::map<int, std::string> files;
    const std::lock_guard guard(lock);
    // A new day gets an empty string here, which marks it as not written yet. Map nodes do not
    // move, so references returned earlier stay valid when more days are added.
    std::string &bytes = files[dayOfMonth];
    if (bytes.empty()) {
        TempDir dir;
        demo::DemoOptions options;
        options.end = jet::DateTime::fromCivil(2026, 12, dayOfMonth);
        options.years = 1;
        options.seed = 4;
        demo::writeDemoNetwork(dir.file("KOR.ntw"), jet::JetVersion::Jet4, options);
        bytes = readBytes(dir.file("KOR.ntw"));
    }
    return bytes;
}

std::string downloadOf(const std::string &networkBytes)
{
    demo::ZipEntry entry;
    entry.name = "KOR.ntw";
    entry.data = networkBytes;
    return demo::zipArchive({entry});
}

} // namespace korvane::testsupport
