// Drives the viewer as the program runs it: a copy of korvane-startup-probe (the viewer with a
// probe that reports its notices and the idle main window, built for this test) under the name
// korvane, with the reader process and help file in a folder of their own, with or without a
// network file beside them, each run with fontconfig pinned to a known set of fonts and the
// user's data folder inside the test's folder.

#ifndef Q_MOC_RUN // moc need not parse the fixture library
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#endif

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace korvane;

namespace {

struct Run {
    int exitCode = -1;
    QString output, errors;
};

// The font folders of the Debian packages install-deps brings.
const QString dejavuFonts = QStringLiteral("/usr/share/fonts/truetype/dejavu");
const QString liberationFonts = QStringLiteral("/usr/share/fonts/truetype/liberation");

struct Setup {
    bool reader = true;
    bool helpFile = true;
    bool liberation = true; // else DejaVu alone
    QStringList args;
};

// A fontconfig configuration that sees only the given font folders, with the system's rules (the
// aliases such as "Sans Serif").
QString pinnedFonts(const testsupport::TempDir &dir, const QStringList &folders)
{
    QString conf = QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n");
    for (const QString &folder : folders)
        conf += QStringLiteral("  <dir>%1</dir>\n").arg(folder);
    conf += QStringLiteral("  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n");
    conf += QStringLiteral("  <cachedir>%1</cachedir>\n</fontconfig>\n")
                .arg(QString::fromStdString(dir.file("fontcache")));
    const QString path = QString::fromStdString(dir.file("fonts.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(conf.toUtf8());
    return path;
}

// The probe reports the notices and "idle" on standard output and answers at once.
Run runProgram(const testsupport::TempDir &dir, const Setup &setup = {})
{
    // Every program of the build lies in one folder, this test's own.
    const QString bin = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    QStringList parts{QStringLiteral("korvane-startup-probe")};
    if (setup.reader)
        parts << QStringLiteral("korvane-jetread");
    if (setup.helpFile)
        parts << QStringLiteral("KORVANE.hlp");
    for (const QString &part : parts) {
        // The probe stands in for the program under the program's own name.
        const QString name =
            part == QLatin1String("korvane-startup-probe") ? QStringLiteral("korvane") : part;
        const QString target = QString::fromStdString(dir.file(name.toStdString()));
        if (!QFile::exists(target) && !QFile::copy(bin + part, target))
            return {};
        QFile::setPermissions(target, QFile::permissions(bin + part));
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dir.file("data")));
    QStringList fonts{dejavuFonts};
    if (setup.liberation)
        fonts << liberationFonts;
    env.insert(QStringLiteral("FONTCONFIG_FILE"), pinnedFonts(dir, fonts));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QStringLiteral("/")); // the program must look beside itself
    process.start(QString::fromStdString(dir.file("korvane")), setup.args);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

testsupport::NetworkFixture endingOn(const QDate &last)
{
    testsupport::NetworkFixture fixture;
    fixture.stat = std::vector<testsupport::StatRow>{
        {.id = 1, .date = testsupport::day(2024, 1, 2)},
        {.id = 2, .date = testsupport::day(last.year(), last.month(), last.day())}};
    return fixture;
}

QString inFolder(const testsupport::TempDir &dir, const char *name)
{
    return QString::fromStdString(dir.file(name));
}

} // namespace

class StartupProgramTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The pinned font sets are those of the packages scripts/install-deps installs.
        for (const QString &folder : {dejavuFonts, liberationFonts})
            QVERIFY2(QDir(folder).exists(),
                     qPrintable(folder + QStringLiteral(" is missing: run scripts/install-deps")));
    }

    void reachesTheIdleMainWindow()
    {
        testsupport::TempDir dir;
        testsupport::writeNetworkFile(dir.file("KOR.ntw"), endingOn(QDate::currentDate()));
        const Run run = runProgram(dir);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.output.contains(QLatin1String("notice")), qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("idle KOR - Quantarel ")),
                 qPrintable(run.output));
        QVERIFY(run.output.trimmed().endsWith(QLatin1String("(v1.100)")));
    }

    void missingFileShowsTheNoticeAndEnds()
    {
        testsupport::TempDir dir;
        const Run run = runProgram(dir);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.output.startsWith(QLatin1String("notice Network\n")));
        QVERIFY(run.output.contains(
            QLatin1String("You Have Tried To Run KORVANE Without The NetWork File")));
        // A program in a folder of its own expects the file beside itself.
        QVERIFY2(run.output.contains(QStringLiteral("  Folder of the network file: %1/\n")
                                         .arg(QString::fromStdString(dir.path()))),
                 qPrintable(run.output));
        QVERIFY(!run.output.contains(QLatin1String("idle")));
    }

    void dataAfterTodayShowsTheDateNoticeAndEnds()
    {
        testsupport::TempDir dir;
        testsupport::writeNetworkFile(dir.file("KOR.ntw"),
                                      endingOn(QDate::currentDate().addDays(3)));
        const Run run = runProgram(dir);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.output.startsWith(QLatin1String("notice NetworkNo\n")),
                 qPrintable(run.output));
        QVERIFY(!run.output.contains(QLatin1String("idle")));
    }

    void theFileFromTheDataFolderOrTheCommandLine()
    {
        testsupport::TempDir dir;
        QVERIFY(QDir().mkpath(inFolder(dir, "data/korvane")));
        testsupport::writeNetworkFile(dir.file("data/korvane/kor.ntw"),
                                      endingOn(QDate::currentDate()));
        Run run = runProgram(dir);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.output.contains(QLatin1String("notice")), qPrintable(run.output));

        // Named on the command line, whatever its name, it wins: this one is old.
        testsupport::writeNetworkFile(dir.file("KOR1226.ntw"),
                                      endingOn(QDate::currentDate().addDays(3)));
        run = runProgram(dir, {.args = {inFolder(dir, "KOR1226.ntw")}});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.output.startsWith(QLatin1String("notice NetworkNo\n")),
                 qPrintable(run.output));

        // Named but missing: the notice names its folder; the others are not looked at.
        run = runProgram(dir, {.args = {inFolder(dir, "gone/KOR.ntw")}});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.output.contains(
                QStringLiteral("Folder of the network file: %1/\n").arg(inFolder(dir, "gone"))),
            qPrintable(run.output));
    }

    void anythingButOneFileIsAUsageError_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("two files") << QStringList{"a.ntw", "b.ntw"};
        QTest::newRow("an unknown option") << QStringList{"--frobnicate"};
    }

    void anythingButOneFileIsAUsageError()
    {
        QFETCH(QStringList, args);
        testsupport::TempDir dir;
        const Run run = runProgram(dir, {.args = args});
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.errors.contains(QLatin1String("usage: korvane [FILE]")),
                 qPrintable(run.errors));
        QVERIFY(run.output.isEmpty());
    }

    void anIncompleteInstallationSaysSo_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::addColumn<bool>("helpFile");
        QTest::addColumn<bool>("liberation");
        QTest::addColumn<QStringList>("missing"); // in the folder of the program: "%1/"
        QTest::addColumn<int>("exitCode");

        // Without the reader nothing can be read: said instead of the missing network file.
        QTest::newRow("no reader")
            << false << true << true << QStringList{"%1/korvane-jetread is missing"} << 5;
        QTest::newRow("no help file")
            << true << false << true << QStringList{"%1/KORVANE.hlp is missing"} << 0;
        QTest::newRow("DejaVu alone")
            << true << true << false
            << QStringList{"the font \"Liberation Sans\" is missing",
                           "the font \"Liberation Sans Narrow\" is missing",
                           "the font \"Liberation Serif\" is missing"}
            << 0;
    }

    void anIncompleteInstallationSaysSo()
    {
        QFETCH(bool, reader);
        QFETCH(bool, helpFile);
        QFETCH(bool, liberation);
        QFETCH(QStringList, missing);
        QFETCH(int, exitCode);

        testsupport::TempDir dir;
        if (exitCode == 0) // the program goes on: give it a file
            testsupport::writeNetworkFile(dir.file("KOR.ntw"), endingOn(QDate::currentDate()));
        const Run run = runProgram(dir, {reader, helpFile, liberation, {}});
        QCOMPARE(run.exitCode, exitCode);
        QString expected = QStringLiteral("notice Installation\n");
        for (const QString &part : missing)
            expected +=
                QStringLiteral("  KORVANE is not installed completely: ") +
                QString(part).replace(QLatin1String("%1"), QString::fromStdString(dir.path())) +
                QLatin1Char('\n');
        QVERIFY2(run.output.startsWith(expected), qPrintable(run.output));
        QVERIFY(!run.output.contains(QLatin1String("notice Network\n")));
        QCOMPARE(run.output.contains(QLatin1String("idle")), exitCode == 0);
    }
};

QTEST_GUILESS_MAIN(StartupProgramTest)
#include "tst_startupprogram.moc"
