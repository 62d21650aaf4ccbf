// Drives the viewer's start-up as the program runs it: a copy of korvane-startup-probe (the viewer
// with a probe, built for this test) and the reader process in a folder of their own, with or
// without a network file beside them.

#ifndef Q_MOC_RUN // moc need not parse the fixture library
#include "networkfixture.h"
#include "tempdir.h"
#endif

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace korvane;

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

// The probe reports the notices and "idle" on standard output and answers at once.
Run runProgram(const testsupport::TempDir &dir)
{
    // Every program of the build lies in one folder, this test's own.
    const QString bin = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    for (const char *program : {"korvane-startup-probe", "korvane-jetread"}) {
        const QString target = QString::fromStdString(dir.file(program));
        if (!QFile::copy(bin + QLatin1String(program), target))
            return {};
        QFile::setPermissions(target, QFile::permissions(bin + QLatin1String(program)));
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QStringLiteral("/")); // the program must look beside itself
    process.start(QString::fromStdString(dir.file("korvane-startup-probe")), {});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardOutput())};
}

testsupport::NetworkFixture endingOn(const QDate &last)
{
    testsupport::NetworkFixture fixture;
    fixture.stat = std::vector<testsupport::StatRow>{
        {.id = 1, .date = testsupport::day(2024, 1, 2)},
        {.id = 2, .date = testsupport::day(last.year(), last.month(), last.day())}};
    return fixture;
}

} // namespace

class StartupProgramTest : public QObject {
    Q_OBJECT
private slots:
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
};

QTEST_GUILESS_MAIN(StartupProgramTest)
#include "tst_startupprogram.moc"
