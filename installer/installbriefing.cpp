/*
 * Reads a newly installed network file and the one it replaced, builds a briefing from the two and
 * writes it to a dated folder inside the archive. Failures to open a file or to write the page
 * pass through notWritten, which gives them one common opening, while a ledger problem is handed
 * back in the result beside the page.
 */
#include "installer/installbriefing.h"

#include "installer/archivefolder.h"
#include "ledger/livebriefing.h"
#include "netfile/networkfile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace korvane::installer {

namespace {

const QString settingKey = QStringLiteral("install/briefingAfterInstall");

// The user's settings of KORVANE ($XDG_CONFIG_HOME/korvane/korvane.ini), as the archive's.
std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("korvane"), QStringLiteral("korvane"));
}

// Being noreturn, it lets the catch blocks of openForBriefing end without returning a value.
[[noreturn]] void notWritten(const QString &why)
{
    throw std::runtime_error(
        QStringLiteral("the briefing was not written: %1").arg(why).toUtf8().toStdString());
}

std::unique_ptr<netfile::NetworkFile> openForBriefing(const std::string &path)
{
    try {
        return netfile::NetworkFile::openFile(path);
    } catch (const netfile::OpenError &e) {
        // An OpenError gives its bare reason, because the message built here already names the
        // path.
        notWritten(QStringLiteral("cannot read %1: %2")
                       .arg(QFile::decodeName(path.c_str()), QString::fromStdString(e.reason())));
    } catch (const std::exception &e) {
        notWritten(QStringLiteral("cannot read %1: %2")
                       .arg(QFile::decodeName(path.c_str()), QString::fromUtf8(e.what())));
    }
}

} // namespace

bool briefingAfterInstallSetting()
{
    return userSettings()->value(settingKey, false).toBool();
}

void setBriefingAfterInstallSetting(bool on)
{
    userSettings()->setValue(settingKey, on);
}

// For /data/KOR.ntw with the newest date 2026-12-11 this is /data/archive/briefing-2026-12-11.
// Files of the same newest date in one folder share it.
std::string installedBriefingFolder(const InstalledFile &file)
{
    return archiveFolder(std::filesystem::path(file.path).parent_path().string()) + "briefing-" +
           (file.newest.isValid() ? file.newest.toString(Qt::ISODate).toStdString()
                                  : std::string("undated"));
}

InstalledBriefing writeInstalledBriefing(const InstalledFile &file,
                                         const InstalledBriefingOptions &options)
{
    InstalledBriefing done;
    // Leaves before any file is opened, so the page stays empty for a restored file.
    if (file.restored)
        return done;
    const std::unique_ptr<netfile::NetworkFile> installed = openForBriefing(file.path);
    // With no replaced file the pointer stays null, and the briefing is made without an earlier
    // file.
    const std::unique_ptr<netfile::NetworkFile> replaced =
        file.archived.empty() ? nullptr : openForBriefing(file.archived);
    instrument::briefing::BriefingOptions what;
    what.today = options.today.isValid() ? options.today : QDate::currentDate();
    what.locale = options.locale;
    const instrument::briefing::Briefing briefing = ledger::liveBriefing(
        *installed, replaced.get(), what, options.dataFolder, &done.ledgerProblem);
    try {
        done.page = instrument::briefing::writeBriefing(
            briefing, QFile::decodeName(installedBriefingFolder(file).c_str()), options.locale);
    } catch (const std::exception &e) {
        notWritten(QString::fromUtf8(e.what()));
    }
    return done;
}

} // namespace korvane::installer
