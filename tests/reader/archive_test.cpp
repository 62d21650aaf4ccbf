// A downloaded archive read through the reader process: the network file it holds reads as the
// file itself does and comes back byte for byte; every other archive (or no archive at all) ends
// in a ReadError naming the reason, within the reader's limits, and nothing is left on disk.

#include "jet/archive/archiveentry.h"
#include "jet/reader.h"
#include "readertestsupport.h"
#include "tools/ntw/demo/demonetwork.h"
#include "tools/ntw/demo/ziparchive.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace korvane;
using namespace korvane::jet;
using namespace readertest;
using demo::ZipEntry;

namespace {

// A one-year demo network file, written once.
const std::string &networkFile()
{
    static const std::string bytes = [] {
        TempDir dir;
        demo::DemoOptions options;
        options.end = DateTime::fromCivil(2026, 6, 30);
        options.years = 1;
        demo::writeDemoNetwork(dir.file("KOR.ntw"), JetVersion::Jet4, options);
        return readAll(dir.file("KOR.ntw"));
    }();
    return bytes;
}

std::string archiveOf(std::vector<ZipEntry> entries)
{
    return demo::zipArchive(entries);
}

ZipEntry deflated(const std::string &name, const std::string &data)
{
    ZipEntry e;
    e.name = name;
    e.data = data;
    return e;
}
ZipEntry stored(const std::string &name, const std::string &data)
{
    ZipEntry e = deflated(name, data);
    e.stored = true;
    return e;
}
ZipEntry folder(const std::string &name)
{
    ZipEntry e = deflated(name, {});
    e.folder = true;
    return e;
}
ZipEntry encrypted(const std::string &name, const std::string &data)
{
    ZipEntry e = deflated(name, data);
    e.password = "secret";
    return e;
}

// Sets the entry's stated size in its local and central headers (one entry only).
void stateSize(std::string &zip, std::uint32_t size)
{
    const auto local = zip.find("PK\x03\x04");
    const auto central = zip.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    std::memcpy(&zip[local + 22], &size, 4);
    std::memcpy(&zip[central + 24], &size, 4);
}

struct ArchiveCase {
    const char *name;
    std::function<std::string()> bytes;
    const char *expected; // part of the message
};

const ArchiveCase refused[] = {
    {"Empty", [] { return std::string(); }, "the file is empty"},
    {"WebPage",
     [] { return std::string("\n<!DOCTYPE html><html><body>404 Not Found</body></html>\n"); },
     "a web page (HTML)"},
    {"NetworkFileNamedZip", [] { return networkFile(); }, "a network file itself"},
    {"Text", [] { return std::string("KOR.ntw\n"); }, "not a ZIP archive"},
    {"Truncated",
     [] {
         std::string zip = archiveOf({deflated("KOR.ntw", networkFile())});
         zip.resize(zip.size() / 2);
         return zip;
     },
     "incomplete"},
    // Only the end of the table of contents.
    {"NoEntries", [] { return std::string("PK\x05\x06") + std::string(18, '\0'); },
     "the archive is empty"},
    {"SeveralEntries",
     [] {
         return archiveOf({deflated("KOR.ntw", networkFile()), deflated("readme.txt", "hello")});
     },
     "holds 2 entries (\"KOR.ntw\" and \"readme.txt\")"},
    {"ManyEntries",
     [] {
         std::vector<ZipEntry> entries;
         for (int i = 0; i < 7; ++i)
             entries.push_back(deflated("part" + std::to_string(i) + ".txt", "x"));
         return archiveOf(entries);
     },
     "\"part3.txt\" and 3 more)"},
    {"AnotherName", [] { return archiveOf({deflated("KOR121126.ntw", networkFile())}); },
     "holds \"KOR121126.ntw\", not KOR.ntw"},
    {"InAFolder",
     [] {
         return archiveOf({folder("KOR/"), deflated("KOR/KOR.ntw", networkFile())});
     },
     "holds 2 entries (\"KOR/\" and \"KOR/KOR.ntw\")"},
    {"AFolderOnly", [] { return archiveOf({folder("KOR.ntw/")}); }, "holds a folder \"KOR.ntw/\""},
    {"NameWithControlCharacters",
     [] {
         std::string zip = archiveOf({deflated("a-----b", "x")});
         for (auto at = zip.find("a-----b"); at != std::string::npos; at = zip.find("a-----b"))
             zip.replace(at, 7, "a\x01\x1b[2Jb");
         return zip;
     },
     // As the archive's own code page shows them (its UTF-8 flag unset): no control characters.
     "holds \"a\u263A\u2190[2Jb\""},
    {"Encrypted", [] { return archiveOf({encrypted("KOR.ntw", networkFile())}); }, "is encrypted"},
    {"Nested",
     [] { return archiveOf({stored("KOR.ntw", archiveOf({deflated("KOR.ntw", networkFile())}))}); },
     "is itself a ZIP archive"},
    {"NotAJetFile", [] { return archiveOf({deflated("KOR.ntw", "hello")}); },
     "KOR.ntw in the archive: it is not a Jet (Access) database"},
    {"CutJetFile",
     [] { return archiveOf({deflated("KOR.ntw", networkFile().substr(0, 3 * 4096 + 100))}); },
     "not a whole number of 4096-byte pages"},
    {"BadChecksum",
     [] {
         std::string zip = archiveOf({stored("KOR.ntw", networkFile())});
         // A byte of the stored data, well inside the file, after the local header's name and
         // extra field.
         std::uint16_t name = 0, extra = 0;
         std::memcpy(&name, &zip[26], 2);
         std::memcpy(&extra, &zip[28], 2);
         zip[30u + name + extra + 50000u] ^= 0x10;
         return zip;
     },
     "checksum (CRC)"},
    {"BombStatingItsSize",
     [] { return archiveOf({deflated("KOR.ntw", std::string(std::size_t{64} << 20, '\0'))}); },
     "a ZIP bomb"},
    {"BombHidingItsSize",
     [] {
         std::string zip =
             archiveOf({deflated("KOR.ntw", std::string(std::size_t{64} << 20, '\0'))});
         stateSize(zip, 1 << 20);
         return zip;
     },
     "more than the 1048576 bytes it states"},
};

void PrintTo(const ArchiveCase &c, std::ostream *os)
{
    *os << c.name;
}

ArchivedDatabase readArchive(const std::filesystem::path &path, const ReadOptions &options = {})
{
    return readArchivedDatabase(path.string(), options);
}

} // namespace

class RefusedArchive : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(RefusedArchive, EndsInAReadErrorNamingWhyWithinSeconds)
{
    TempDir dir;
    const auto file = dir.file("KOR121126.zip");
    writeAll(file, GetParam().bytes());
    const auto start = std::chrono::steady_clock::now();
    try {
        readArchive(file);
        ADD_FAILURE() << "read";
    } catch (const ReadError &e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("KOR121126.zip"), std::string::npos) << e.what();
        // Whatever the archive holds, the message is safe to print on a terminal.
        EXPECT_EQ(std::count_if(e.what(), e.what() + std::strlen(e.what()),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                  0)
            << e.what();
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 8.0);
    // Nothing was unpacked beside the archive.
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"KOR121126.zip"});
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedArchive, ::testing::ValuesIn(refused),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(Archive, TheNetworkFileReadsAsItselfAndComesBackByteForByte)
{
    TempDir dir;
    writeAll(dir.file("KOR.ntw"), networkFile());
    const Database direct = readDatabase(dir.file("KOR.ntw"));
    const struct {
        const char *entry;
        bool stored;
    } cases[] = {{"KOR.ntw", false}, {"KOR.ntw", true}, {"kor.NTW", false}};
    for (const auto &c : cases) {
        const auto zip = dir.file("KOR063026.zip");
        writeAll(zip, archiveOf({c.stored ? stored(c.entry, networkFile())
                                          : deflated(c.entry, networkFile())}));
        const ArchivedDatabase got = readArchive(zip);
        EXPECT_EQ(got.bytes, networkFile()) << c.entry << " stored " << c.stored;
        ASSERT_EQ(got.db.tables.size(), direct.tables.size());
        for (std::size_t t = 0; t < direct.tables.size(); ++t) {
            EXPECT_EQ(got.db.tables[t].name(), direct.tables[t].name());
            EXPECT_EQ(got.db.tables[t].rowCount(), direct.tables[t].rowCount());
        }
        EXPECT_EQ(got.db.table("STAT")->value(4000, 1), direct.table("STAT")->value(4000, 1));
    }
}

// The unpacked size is capped by the limit the client gives (the reader's memory limit; the
// packing ratio's cap is met by the bombs above); within it the file is unpacked whole.
TEST(Archive, TheUnpackedSizeIsCappedByTheLimit)
{
    const std::string zip = archiveOf({deflated("KOR.ntw", networkFile())});
    const std::uint64_t size = networkFile().size();
    const auto unpack = [&zip](std::uint64_t limit, std::string *out = nullptr) {
        const int fd = ::memfd_create("entry", MFD_CLOEXEC);
        const std::string problem = archive::unpackNetworkFile(zip.data(), zip.size(), limit, fd);
        if (out) {
            out->resize(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
            EXPECT_EQ(::pread(fd, out->data(), out->size(), 0), static_cast<ssize_t>(out->size()));
        }
        ::close(fd);
        return problem;
    };
    EXPECT_NE(unpack(size - 1).find("would unpack to " + std::to_string(size) +
                                    " bytes, more than the " + std::to_string(size - 1) +
                                    " allowed"),
              std::string::npos);
    std::string out;
    EXPECT_EQ(unpack(size, &out), "");
    EXPECT_EQ(out, networkFile());
}

// A sound archive of a damaged file: the file's own checks and limits end the read, the limits
// following the unpacked file's size.
TEST(Archive, ADamagedFileInASoundArchiveIsJudgedAsTheFileItself)
{
    std::string damaged = networkFile();
    // The catalogue's definition page zeroed: not a page libmdb can read.
    std::memset(&damaged[2 * 4096], 0, 4096);
    TempDir dir;
    writeAll(dir.file("KOR.ntw"), damaged);
    std::string direct;
    try {
        readDatabase(dir.file("KOR.ntw"));
    } catch (const ReadError &e) {
        direct = e.reason();
    }
    ASSERT_FALSE(direct.empty());
    writeAll(dir.file("KOR063026.zip"), archiveOf({deflated("KOR.ntw", damaged)}));
    try {
        readArchive(dir.file("KOR063026.zip"));
        ADD_FAILURE() << "read";
    } catch (const ReadError &e) {
        EXPECT_EQ(e.reason(), direct);
    }
}

TEST(Archive, FileFormatByTheFirstBytes)
{
    TempDir dir;
    writeAll(dir.file("a"), networkFile());
    writeAll(dir.file("b"), archiveOf({deflated("KOR.ntw", "x")}));
    writeAll(dir.file("c"), "<html>");
    EXPECT_EQ(fileFormatOf(dir.file("a")), FileFormat::Jet);
    EXPECT_EQ(fileFormatOf(dir.file("b")), FileFormat::Zip);
    EXPECT_EQ(fileFormatOf(dir.file("c")), FileFormat::Other);
    EXPECT_EQ(fileFormatOf(dir.file("missing")), FileFormat::Other);
}

TEST(Archive, EntryNamesAsMessagesShowThem)
{
    const std::string longName = std::string(79, 'a') + "\xC3\xA4" + "b";
    const std::pair<std::string, std::string> cases[] = {
        {"KOR.ntw", "KOR.ntw"},
        {"a\x01\x1b[2J\x7f"
         "b",
         "a??[2J?b"},
        {"\xC3\xA4rger.txt", "\xC3\xA4rger.txt"},
        // Cut before the two-byte character that would cross 80 bytes.
        {longName, std::string(79, 'a') + "..."},
    };
    for (const auto &[name, shown] : cases)
        EXPECT_EQ(archive::shownEntryName(name.c_str()), shown) << name;
}
