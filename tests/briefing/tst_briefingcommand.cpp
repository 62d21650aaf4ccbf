// File > Briefing... in the main window: the folder asked for (the user's data folder's briefing/
// to start with), the page written there and opened, with the comparison made before; a cancelled
// choice does nothing and a folder that cannot be written is reported.
#ifndef Q_MOC_RUN // moc need not parse the fixture library
#include "briefingfixture.h"
#endif
#include "frameharness.h"
#include "tempdir.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QUrl>

using namespace korvane;

// Qt Test runs both slots on one object, so they share m_dir. They keep apart by using different
// names in it, "chosen" and "plain", while make() writes the two network files anew for each slot.
class BriefingCommandTest : public QObject {
    Q_OBJECT

private:
    testsupport::TempDir m_dir;
    QString m_older;

    // Both files are on disk before the harness is built on their folder. The date handed to it, 7
    // February 2024, is the one the page must show as the day to which lateness is counted.
    std::unique_ptr<testsupport::FrameHarness> make()
    {
        testsupport::writeNetworkFile(m_dir.file("KOR.ntw"), testsupport::briefingFixture());
        m_older = QString::fromStdString(testsupport::writeNetworkFile(
            m_dir.file("OLD.ntw"), testsupport::olderBriefingFixture()));
        return std::make_unique<testsupport::FrameHarness>(m_dir.path(), QDate(2024, 2, 7));
    }

    // A file that cannot be opened reads as an empty string. A check that some text is absent
    // would then pass, so it needs a check for text that is present beside it.
    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void writesThePageAndOpensIt()
    {
        auto h = make();
        QMenu *file = h->main->menu(QStringLiteral("File"));
        QVERIFY(file->actions().contains(h->main->actions().briefingAction));
        QCOMPARE(h->main->actions().briefingAction->text(), QStringLiteral("&Briefing..."));

        testsupport::TempDir data;
        // The data folder is kept apart from m_dir, so the starting folder can only have come from
        // userDataFolder.
        h->userDataFolder = data.path();
        const QString chosen = QString::fromStdString(m_dir.file("chosen"));
        QString start;
        QList<QUrl> opened;
        // The lambdas hold references to locals of this slot, so these must outlive both runs of
        // the command.
        h->commands->setBriefingFolderChooser([&](QWidget *, const QString &from) {
            start = from;
            return chosen;
        });
        h->commands->setPageOpener([&](const QUrl &page) { opened << page; });

        h->run(QStringLiteral("Briefing"));
        QVERIFY2(h->failures.isEmpty(), qPrintable(h->failures.join('\n')));
        QCOMPARE(start, QString::fromStdString(data.file("briefing")));
        // The page goes to another folder, so writing it cannot be what created this one.
        QVERIFY(QFileInfo(start).isDir());
        const QString page = chosen + QStringLiteral("/index.html");
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(page)});
        QString html = read(page);
        QVERIFY(html.contains(QLatin1String("Days late are counted to <time "
                                            "datetime=\"2024-02-07\">")));
        QVERIFY(!html.contains(QLatin1String("(was SELL)</span>")));

        // After a comparison the page says what each signal was.
        h->commands->setOlderFileChooser([this](QWidget *) { return m_older; });
        // Id 6 was SELL in the older file and is BUY in the newer, which gives the "BUY (was
        // SELL)" looked for below. The page is written to the same path again, so it has to be
        // read again.
        h->run(QStringLiteral("Compare"));
        h->run(QStringLiteral("Briefing"));
        QVERIFY2(h->failures.isEmpty(), qPrintable(h->failures.join('\n')));
        QCOMPARE(opened.size(), 2);
        html = read(page);
        QVERIFY(html.contains(QLatin1String("compared with OLD.ntw")));
        QVERIFY(html.contains(QLatin1String("BUY (was SELL)</span>")));
    }

    void cancelledOrNotWritten()
    {
        auto h = make();
        QList<QUrl> opened;
        h->commands->setPageOpener([&](const QUrl &page) { opened << page; });
        // An empty path is how the chooser reports a cancelled choice.
        h->commands->setBriefingFolderChooser([](QWidget *, const QString &) { return QString(); });
        h->run(QStringLiteral("Briefing"));
        QVERIFY(h->failures.isEmpty());
        QVERIFY(opened.isEmpty());

        // An ordinary file stands where the folder should be, so index.html cannot be created
        // beneath it.
        const QString plain = QString::fromStdString(m_dir.file("plain"));
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        h->commands->setBriefingFolderChooser([&](QWidget *, const QString &) { return plain; });
        h->run(QStringLiteral("Briefing"));
        // The count also covers the cancelled run, which must have added no failure.
        QCOMPARE(h->failures.size(), 1);
        QVERIFY(
            h->failures.front().startsWith(QLatin1String("The briefing could not be written: ")));
        QVERIFY(opened.isEmpty());
        // The command is over: the next one runs.
        QVERIFY(h->main->actions().briefingAction->isEnabled());
        QVERIFY(!h->commands->isBusy());
    }
};

QTEST_MAIN(BriefingCommandTest)
#include "tst_briefingcommand.moc"
