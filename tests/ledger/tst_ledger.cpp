// The ledger's storage: what goes in comes out, the same file twice changes nothing, the earliest
// file's word on a day stands whatever the order, a writer killed midway loses only its own file,
// and a damaged ledger is set aside, never emptied.
// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "ledger/ledger.h"
#include "syntheticrecord.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <filesystem>
#endif

using namespace korvane;
using korvane::ledger::FileRecord;
using korvane::ledger::Ledger;
using korvane::ledger::LedgerError;
using korvane::testsupport::syntheticRecord;
using korvane::testsupport::TempDir;

namespace {

QByteArray readAll(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const std::string &path, const QByteArray &bytes)
{
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs SQL on a plain SQLite database at path (not through the ledger).
void runSql(const std::string &path, const QStringList &statements)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(QString::fromStdString(path));
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// A ledger of `files` synthetic files, closed (its log checkpointed into the file).
void makeLedger(const std::string &path, int files)
{
    auto ledger = Ledger::open(path);
    for (int n = 1; n <= files; ++n)
        ledger->record(syntheticRecord(n));
}

FileRecord oneDay(const QDate &fileNewest, int id, const QDate &day, instrument::Signal signal)
{
    FileRecord file;
    file.newest = fileNewest;
    file.version = QStringLiteral("1.100");
    instrument::live::PublishedDay d;
    d.id = id;
    d.date = day;
    d.signal = signal;
    d.adviceDigest = QByteArray(16, 'a');
    d.fileNewest = fileNewest;
    d.fileVersion = file.version;
    file.days.push_back(d);
    return file;
}

} // namespace

class LedgerTest : public QObject {
    Q_OBJECT
private slots:
    void whatGoesInComesOut();
    void sameFileTwiceChangesNothing();
    void earliestFileWins_data();
    void earliestFileWins();
    void writerKilledMidFile_data();
    void writerKilledMidFile();
    void tenYearsFitInTwentyMegabytes();
    void damagedLedgerSetAside_data();
    void damagedLedgerSetAside();
    void refusedWithoutTouching_data();
    void refusedWithoutTouching();
    void missingLedgerReadOnly();
};

void LedgerTest::whatGoesInComesOut()
{
    TempDir dir;
    const std::string path = dir.file("data/korvane/ledger.sqlite"); // folders made as needed
    const FileRecord first = syntheticRecord(1);
    const FileRecord second = syntheticRecord(2);
    {
        auto ledger = Ledger::open(path);
        QVERIFY(ledger->damageReport().isEmpty());
        const auto result = ledger->record(first);
        QVERIFY(result.newFile);
        QCOMPARE(result.daysAdded, 24);
        ledger->record(second);
    }
    // Read back by another connection, for reading only.
    auto ledger = Ledger::open(path, Ledger::Mode::ReadOnly);
    QVERIFY(ledger);
    QCOMPARE(ledger->fileCount(), std::size_t{2});
    QCOMPARE(ledger->dayCount(), std::size_t{48});
    QVERIFY(ledger->hasFileFor(second.newest));
    QVERIFY(!ledger->hasFileFor(second.newest.addDays(1)));
    const auto days = ledger->days(7);
    QCOMPARE(days.size(), std::size_t{2});
    QVERIFY(days[0] == first.days[6]);
    QVERIFY(days[1] == second.days[6]);
    QVERIFY(!days[1].stops[2]); // a level that could not be worked out stays empty
    QVERIFY_THROWS_EXCEPTION(LedgerError, ledger->record(syntheticRecord(3)));
}

void LedgerTest::sameFileTwiceChangesNothing()
{
    TempDir dir;
    const std::string path = dir.file("ledger.sqlite");
    auto ledger = Ledger::open(path);
    ledger->record(syntheticRecord(1));
    const auto before = ledger->days(3);
    const auto again = ledger->record(syntheticRecord(1));
    QVERIFY(!again.newFile);
    QCOMPARE(again.daysAdded, 0);
    QCOMPARE(ledger->fileCount(), std::size_t{1});
    QVERIFY(ledger->days(3) == before);

    // A file without a version, or a day without advice lines' digest, is recorded all the same.
    FileRecord unversioned = syntheticRecord(2);
    unversioned.version = QString();
    unversioned.days[0].adviceDigest = QByteArray();
    QVERIFY(ledger->record(unversioned).newFile);
    QCOMPARE(ledger->days(3).back().fileVersion, QString());
}

void LedgerTest::earliestFileWins_data()
{
    QTest::addColumn<bool>("laterFirst");
    QTest::newRow("earlier file recorded first") << false;
    QTest::newRow("later file recorded first") << true;
}

void LedgerTest::earliestFileWins()
{
    // Instrument 5 was a day late in the file of 3 March: that file and the one of 2 March both
    // published 2 March, differently. What stands is what was published first.
    QFETCH(bool, laterFirst);
    const QDate monday(2026, 3, 2);
    const FileRecord earlier = oneDay(monday, 5, monday, instrument::Signal::Sell);
    const FileRecord later = oneDay(monday.addDays(1), 5, monday, instrument::Signal::Buy);
    TempDir dir;
    auto ledger = Ledger::open(dir.file("ledger.sqlite"));
    const auto first = ledger->record(laterFirst ? later : earlier);
    const auto second = ledger->record(laterFirst ? earlier : later);
    QCOMPARE(first.daysAdded, 1);
    QCOMPARE(second.daysAdded, 0);
    QCOMPARE(second.daysReplaced, laterFirst ? 1 : 0);
    const auto days = ledger->days(5);
    QCOMPARE(days.size(), std::size_t{1});
    QVERIFY(days[0].signal == instrument::Signal::Sell);
    QCOMPARE(days[0].fileNewest, monday);
}

void LedgerTest::writerKilledMidFile_data()
{
    // The writer records files 1 to 5 and dies on row `row` of file `file`, inside its
    // transaction; the files before it are whole, nothing of it is there.
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("row");
    QTest::newRow("first row of a new ledger") << 1 << 1;
    QTest::newRow("midway through the third file") << 3 << 12;
    QTest::newRow("last row of the third file, before its commit") << 3 << 24;
}

void LedgerTest::writerKilledMidFile()
{
    QFETCH(int, file);
    QFETCH(int, row);
    TempDir dir;
    const std::string path = dir.file("ledger.sqlite");
    QProcess writer;
    writer.start(QStringLiteral(KORVANE_CRASHWRITER_EXE),
                 {QString::fromStdString(path), QStringLiteral("5"), QString::number(file),
                  QString::number(row)});
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QVERIFY(std::filesystem::exists(path + "-wal")); // it died with its log open

    auto ledger = Ledger::open(path);
    QVERIFY2(ledger->damageReport().isEmpty(), qPrintable(ledger->damageReport()));
    const auto whole = static_cast<std::size_t>(file - 1);
    QCOMPARE(ledger->fileCount(), whole);
    QCOMPARE(ledger->dayCount(), whole * 24);
    QVERIFY(!ledger->hasFileFor(syntheticRecord(file).newest));
    const auto again = ledger->record(syntheticRecord(file));
    QVERIFY(again.newFile);
    QCOMPARE(again.daysAdded, 24);
}

void LedgerTest::tenYearsFitInTwentyMegabytes()
{
    // Ten years of daily files (261 weekdays a year) of 24 instruments: 62,640 days of about 85
    // bytes each (its key, four levels, the advice digest, the close), about 5.3 MB in all.
    TempDir dir;
    const std::string path = dir.file("ledger.sqlite");
    makeLedger(path, 2610);
    QCOMPARE(Ledger::open(path, Ledger::Mode::ReadOnly)->dayCount(), std::size_t{2610 * 24});
    const auto size = std::filesystem::file_size(path);
    QVERIFY2(size <= 20u * 1000 * 1000, qPrintable(QString::number(size)));
}

void LedgerTest::damagedLedgerSetAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("no database") << "garbage";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("pages overwritten") << "scribbled";
    QTest::newRow("another program's database") << "foreign";
    QTest::newRow("ledger without its tables") << "tableless";
}

void LedgerTest::damagedLedgerSetAside()
{
    QFETCH(QString, damage);
    TempDir dir;
    const std::string path = dir.file("ledger.sqlite");
    if (damage == QLatin1String("garbage")) {
        writeBytes(
            path,
            QByteArray("KOR ledger? no: these are not the bytes of a database. ").repeated(100));
    } else if (damage == QLatin1String("truncated") || damage == QLatin1String("scribbled")) {
        makeLedger(path, 60);
        QByteArray bytes = readAll(path);
        QVERIFY(bytes.size() > 64 * 1024);
        if (damage == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else
            bytes.replace(8192, 8192, QByteArray(8192, '\x5a'));
        writeBytes(path, bytes);
    } else if (damage == QLatin1String("foreign")) {
        runSql(path, {QStringLiteral("CREATE TABLE notes(text TEXT)"),
                      QStringLiteral("INSERT INTO notes VALUES('keep me')")});
    } else {
        runSql(path, {QStringLiteral("PRAGMA user_version = 1")});
        runSql(path, {QStringLiteral("CREATE TABLE files(x)")});
    }
    const QByteArray original = readAll(path);

    // Reading never moves it.
    QVERIFY_THROWS_EXCEPTION(LedgerError, Ledger::open(path, Ledger::Mode::ReadOnly));
    QCOMPARE(readAll(path), original);

    auto ledger = Ledger::open(path);
    QVERIFY(!ledger->damageReport().isEmpty());
    QVERIFY(ledger->damageReport().contains(QString::fromStdString(ledger->setAsidePath())));
    QCOMPARE(readAll(ledger->setAsidePath()), original); // set aside whole
    QCOMPARE(ledger->dayCount(), std::size_t{0});
    QVERIFY(ledger->record(syntheticRecord(1)).newFile);
    ledger.reset();
    // The new ledger opens in good order.
    QVERIFY(Ledger::open(path)->damageReport().isEmpty());
}

void LedgerTest::refusedWithoutTouching_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a symbolic link to a ledger") << "link";
    QTest::newRow("a ledger of a newer program") << "newer";
}

void LedgerTest::refusedWithoutTouching()
{
    QFETCH(QString, kind);
    TempDir dir;
    const std::string path = dir.file("ledger.sqlite");
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(QString::fromStdString(path)));
    } else if (kind == QLatin1String("link")) {
        makeLedger(dir.file("real.sqlite"), 1);
        std::filesystem::create_symlink(dir.file("real.sqlite"), path);
    } else {
        makeLedger(path, 1);
        runSql(path, {QStringLiteral("PRAGMA user_version = 99")});
    }
    // A reader of a WAL database leaves SQLite's empty -wal and -shm beside it: those aside,
    // nothing is renamed, added or changed.
    const auto entries = [&dir] {
        QStringList names = QDir(QString::fromStdString(dir.path())).entryList();
        names.removeIf([](const QString &n) {
            return n.endsWith(QLatin1String("-wal")) || n.endsWith(QLatin1String("-shm"));
        });
        return names;
    };
    const QStringList entriesBefore = entries();
    const QByteArray bytesBefore = readAll(path);
    for (const auto mode : {Ledger::Mode::ReadWrite, Ledger::Mode::ReadOnly})
        QVERIFY_THROWS_EXCEPTION(LedgerError, Ledger::open(path, mode));
    QCOMPARE(entries(), entriesBefore);
    QCOMPARE(readAll(path), bytesBefore);
}

void LedgerTest::missingLedgerReadOnly()
{
    TempDir dir;
    QVERIFY(!Ledger::open(dir.file("ledger.sqlite"), Ledger::Mode::ReadOnly));
    QVERIFY(!std::filesystem::exists(dir.file("ledger.sqlite")));
}

QTEST_GUILESS_MAIN(LedgerTest)
#include "tst_ledger.moc"
