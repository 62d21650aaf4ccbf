// Installs end to end in a temporary data folder: a daily download replaces the installed file
// and keeps it in the archive; a download that is no network file's archive, a full disk or a
// blocked archive changes nothing; an earlier file is restored the same way.
#include "installer/networkinstall.h"
#include "tests/support/demodownloads.h"
#include "tests/support/filebytes.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tools/ntw/demo/demonetwork.h"
#include "tools/ntw/demo/ziparchive.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::installer;
namespace fs = std::filesystem;

namespace {

using korvane::testsupport::readBytes;
using korvane::testsupport::writeBytes;

demo::ZipEntry entry(const std::string &name, const std::string &data)
{
    demo::ZipEntry e;
    e.name = name;
    e.data = data;
    return e;
}

std::string download(int dayOfMonth)
{
    return testsupport::downloadOf(testsupport::decemberDemoFile(dayOfMonth));
}

// Every file under folder, relative to it, with its bytes' size: what a failure must not change.
std::map<std::string, std::string> contents(const std::string &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        files[fs::relative(e.path(), folder).string()] =
            e.is_regular_file() ? readBytes(e.path().string()) : std::string("<folder>");
    return files;
}

// The data folder and the downloads beside it.
class Install : public ::testing::Test {
public:
    std::string data() const { return m_dir.path() + "/data/"; }
    std::string installed() const { return data() + "KOR.ntw"; }
    InstallTarget target() const { return installTarget(installed(), data(), ""); }

    std::string offer(const std::string &name, const std::string &bytes)
    {
        fs::create_directories(m_dir.file("downloads"));
        const std::string path = m_dir.file("downloads/" + name);
        writeBytes(path, bytes);
        return path;
    }

    // Reads the download, previews it against the installed file and installs it.
    InstallResult install(const std::string &path, InstallOptions options = {})
    {
        Candidate c = readCandidate(path);
        const Preview p = previewInstall(c, nullptr, fs::exists(installed()) ? installed() : "");
        return installFile(c.bytes, target(), p.installed ? p.installed->newest : QDate(), options);
    }

    testsupport::TempDir m_dir;
};

} // namespace

TEST_F(Install, ADailyDownloadReplacesTheFileAndKeepsTheEarlierOne)
{
    InstallResult first = install(offer("KOR121026.zip", download(10)));
    EXPECT_EQ(first.path, installed());
    EXPECT_EQ(first.archived, "");
    EXPECT_TRUE(readBytes(installed()) == testsupport::decemberDemoFile(10));

    Candidate c = readCandidate(offer("KOR121126.zip", download(11)));
    const Preview p = previewInstall(c, nullptr, installed(), QLocale::c());
    EXPECT_TRUE(p.warnings.empty());
    ASSERT_TRUE(p.diff);
    EXPECT_TRUE(
        changeSummary(*p.diff, QLocale::c())
            .contains(QStringLiteral("Days added: 1 day from 2026-12-11 for 24 instruments")));
    const InstallResult second = installFile(c.bytes, target(), p.installed->newest);
    EXPECT_EQ(second.archived, data() + "archive/KOR-2026-12-10.ntw");
    EXPECT_TRUE(readBytes(installed()) == testsupport::decemberDemoFile(11));
    EXPECT_TRUE(readBytes(second.archived) == testsupport::decemberDemoFile(10));
    // Nothing else: no temporary file is left.
    EXPECT_EQ(contents(data()).size(), 3u); // KOR.ntw, archive, archive/KOR-2026-12-10.ntw

    // A network file offered as it is installs the same way.
    const InstallResult third = install(offer("KOR.ntw", testsupport::decemberDemoFile(14)));
    EXPECT_EQ(third.archived, data() + "archive/KOR-2026-12-11.ntw");
    EXPECT_TRUE(readBytes(installed()) == testsupport::decemberDemoFile(14));
}

TEST_F(Install, ADownloadThatIsNoNetworkFilesArchiveChangesNothing)
{
    install(offer("KOR121026.zip", download(10)));
    install(offer("KOR121126.zip", download(11)));
    const auto before = contents(data());
    const struct {
        const char *name;
        std::function<std::string()> bytes;
        const char *reason;
    } cases[] = {
        {"several entries",
         [] {
             return demo::zipArchive(
                 {entry("KOR.ntw", testsupport::decemberDemoFile(14)), entry("x.txt", "x")});
         },
         "holds 2 entries"},
        {"another name",
         [] {
             return demo::zipArchive({entry("KOR121426.ntw", testsupport::decemberDemoFile(14))});
         },
         "not KOR.ntw"},
        {"encrypted",
         [] {
             demo::ZipEntry e = entry("KOR.ntw", testsupport::decemberDemoFile(14));
             e.password = "x";
             return demo::zipArchive({e});
         },
         "is encrypted"},
        {"bomb",
         [] { return demo::zipArchive({entry("KOR.ntw", std::string(std::size_t{40} << 20, 0))}); },
         "ZIP bomb"},
        {"truncated", [] { return download(14).substr(0, 100000); }, "incomplete"},
        {"web page", [] { return std::string("<html><body>Session expired</body></html>"); },
         "web page (HTML)"},
        {"nested",
         [] {
             demo::ZipEntry e = entry("KOR.ntw", download(14));
             e.stored = true;
             return demo::zipArchive({e});
         },
         "itself a ZIP archive"},
        {"empty", [] { return std::string(); }, "empty"},
        {"no network file inside",
         [] {
             testsupport::NetworkFixture f;
             f.omitStat = true;
             testsupport::TempDir dir;
             return demo::zipArchive({entry(
                 "KOR.ntw", readBytes(testsupport::writeNetworkFile(dir.file("x.ntw"), f)))});
         },
         "no table STAT"},
    };
    for (const auto &c : cases) {
        const std::string path = offer("KOR121426.zip", c.bytes());
        try {
            readCandidate(path);
            ADD_FAILURE() << c.name << ": read";
        } catch (const netfile::OpenError &e) {
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_TRUE(contents(data()) == before) << c.name;
    }
}

TEST_F(Install, AnOlderDownloadIsPreviewedAsOlder)
{
    install(offer("KOR121126.zip", download(11)));
    Candidate c = readCandidate(offer("KOR121026.zip", download(10)));
    const Preview p = previewInstall(c, nullptr, installed());
    EXPECT_TRUE(p.older());
    Candidate same = readCandidate(offer("again.zip", download(11)));
    EXPECT_TRUE(previewInstall(same, nullptr, installed()).identical);
}

// Only the very same bytes make an offered file identical to the installed one: a file of the
// same size that differs in its first byte, at either side of a megabyte's edge (the check reads
// a megabyte at a time) or in its last byte is another file.
TEST_F(Install, OnlyTheSameBytesAreTheInstalledFile)
{
    demo::DemoOptions options;
    options.end = jet::DateTime::fromCivil(2026, 12, 11);
    options.years = 2;
    fs::create_directories(data());
    demo::writeDemoNetwork(installed(), jet::JetVersion::Jet4, options);
    const std::string kept = readBytes(installed());
    Candidate c = readCandidate(offer("KOR.ntw", kept));
    ASSERT_GT(c.bytes.size(), std::size_t{1} << 20);
    // The tables of the installed file as the viewer holds them open; only its bytes change below.
    const auto open = netfile::NetworkFile::openFile(installed());
    for (const std::size_t at :
         {std::size_t{0}, (std::size_t{1} << 20) - 1, std::size_t{1} << 20, c.bytes.size() - 1}) {
        std::string other = kept;
        other[at] = static_cast<char>(other[at] ^ 0x01);
        writeBytes(installed(), other);
        EXPECT_FALSE(previewInstall(c, open.get(), installed()).identical) << "byte " << at;
    }
    writeBytes(installed(), kept + "x");
    EXPECT_FALSE(previewInstall(c, open.get(), installed()).identical) << "one byte more";
    writeBytes(installed(), kept);
    EXPECT_TRUE(previewInstall(c, open.get(), installed()).identical);
}

// The write fails half way (a full disk), or the archive cannot be made: the installed file and
// the archive stay as they were, and no temporary file is left.
TEST_F(Install, AFailureBeforeTheRenameLeavesEverythingAsItWas)
{
    install(offer("KOR121026.zip", download(10)));
    install(offer("KOR121126.zip", download(11)));
    const std::string next = offer("KOR121426.zip", download(14));
    const struct {
        const char *name;
        std::function<void(Install &)> prepare;
        std::function<void(core::FileReplacement &, std::string_view)> write;
        const char *message;
    } cases[] = {
        {"full disk", [](Install &) {},
         [](core::FileReplacement &r, std::string_view bytes) {
             r.writeAt(0, bytes.data(), bytes.size() / 2);
             throw core::FileReplaceError("cannot write " + r.path() + ": No space left on device");
         },
         "No space left on device"},
        {"archive blocked",
         [](Install &t) {
             fs::rename(t.data() + "archive", t.m_dir.file("moved-archive"));
             writeBytes(t.data() + "archive", "a file where the archive goes");
         },
         {},
         "cannot create the folder"},
    };
    for (const auto &c : cases) {
        c.prepare(*this);
        const auto before = contents(data());
        InstallOptions options;
        options.write = c.write;
        try {
            install(next, options);
            ADD_FAILURE() << c.name << ": installed";
        } catch (const InstallError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
        EXPECT_TRUE(contents(data()) == before) << c.name;
        EXPECT_TRUE(readBytes(installed()) == testsupport::decemberDemoFile(11)) << c.name;
    }
}

TEST_F(Install, AnEarlierFileIsRestoredTheSameWayAndTheArchiveIsPruned)
{
    for (int d : {9, 10, 11, 14})
        install(offer("KOR.zip", download(d)));
    auto ids = [this] {
        std::vector<std::string> list;
        for (const ArchivedFile &f : listArchive(data()))
            list.push_back(archiveId(f.name));
        return list;
    };
    EXPECT_EQ(ids(), (std::vector<std::string>{"2026-12-11", "2026-12-10", "2026-12-09"}));

    // Going back: the file of the 10th installed again, the file it replaced kept.
    const std::optional<ArchivedFile> tenth = findArchived(listArchive(data()), "2026-12-10");
    ASSERT_TRUE(tenth);
    install(tenth->path);
    EXPECT_TRUE(readBytes(installed()) == testsupport::decemberDemoFile(10));
    EXPECT_EQ(ids(),
              (std::vector<std::string>{"2026-12-14", "2026-12-11", "2026-12-10", "2026-12-09"}));
    // And again to the 11th: the file of the 10th is in the archive already and not kept twice.
    install(findArchived(listArchive(data()), "2026-12-11")->path);
    EXPECT_TRUE(readBytes(installed()) == testsupport::decemberDemoFile(11));
    EXPECT_EQ(ids().size(), 4u);

    // A keep of two removes the oldest.
    InstallOptions keepTwo;
    keepTwo.keep = 2;
    const InstallResult r = install(offer("KOR.zip", download(14)), keepTwo);
    EXPECT_EQ(ids(), (std::vector<std::string>{"2026-12-14", "2026-12-11"}));
    EXPECT_EQ(r.pruned.size(), 2u);
}

// What the preview finds wrong, on small files: instruments lacking, history rewritten and
// another version.
TEST_F(Install, ThePreviewWarnsOfWhatTheNewFileChanges)
{
    using testsupport::day;
    testsupport::NetworkFixture old;
    auto stat = testsupport::statSeries(1, day(2026, 12, 7), {100, 101, 102});
    const auto six = testsupport::statSeries(6, day(2026, 12, 7), {6200, 6210, 6190});
    stat.insert(stat.end(), six.begin(), six.end());
    old.stat = stat;
    fs::create_directories(data());
    testsupport::writeNetworkFile(installed(), old);

    testsupport::NetworkFixture next;
    auto rows = testsupport::statSeries(1, day(2026, 12, 7), {100, 101.5, 102, 103});
    next.stat = rows;
    next.versions = std::vector<testsupport::Cell>{std::string("1.200")};
    testsupport::TempDir dir;
    Candidate c = readCandidate(
        offer("KOR.zip", demo::zipArchive({entry("KOR.ntw", readBytes(testsupport::writeNetworkFile(
                                                                dir.file("n.ntw"), next)))})));
    const Preview p = previewInstall(c, nullptr, installed(), QLocale::c());
    EXPECT_TRUE(p.has(WarningKind::MissingInstruments));
    EXPECT_TRUE(p.has(WarningKind::RewritesHistory));
    EXPECT_TRUE(p.has(WarningKind::OtherVersion));
    EXPECT_FALSE(p.older());
    EXPECT_TRUE(
        previewLines(p, QLocale::c())
            .contains(QStringLiteral("  data to 2026-12-10, 1 of 24 instruments, version "
                                     "1.200, %1 bytes")
                          .arg(QLocale::c().toString(static_cast<qulonglong>(c.bytes.size())))))
        << previewLines(p, QLocale::c()).join(QLatin1Char('\n')).toStdString();
}
