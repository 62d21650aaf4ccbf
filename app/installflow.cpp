/*
 * Takes one file through reading, preview, confirmation, installation and the follow-up hooks, in
 * that order, and stops at the first step that fails or is declined. The windows come in through
 * the seams, so this code decides only when each is called. The Installed result is filled in
 * along the way and is handed out only once installFile() has returned.
 */
#include "app/installflow.h"

#include "core/widgets/screenpointer.h"
#include "installer/archivefolder.h"
#include "installer/installhooks.h"

#include <QDir>
#include <QFile>

namespace korvane::app {

std::optional<Installed> installInteractively(const std::string &path, const InstallPlace &place,
                                              const InstallSeams &seams, bool restoring)
{
    const QString source = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    installer::Candidate candidate;
    Installed done;
    done.restoring = restoring;
    {
        // The block ends before confirm is called, so this object does not live on while the user
        // decides.
        core::ScreenPointer::Hourglass hourglass;
        try {
            installer::ReadOffer offer = installer::readAndPreview(path, place.currentPath);
            candidate = std::move(offer.candidate);
            done.preview = std::move(offer.preview);
        } catch (const netfile::OpenError &e) {
            // OpenError has a handler of its own because its reason() is shown, not its what().
            seams.refuse(source, QString::fromStdString(e.reason()));
            return std::nullopt;
        } catch (const std::exception &e) {
            seams.refuse(source, QString::fromUtf8(e.what()));
            return std::nullopt;
        }
        done.target =
            installer::installTarget(place.currentPath, place.currentFolder, place.userDataFolder);
    }
    // confirm is called for an identical file too, so that the user sees the preview; whatever the
    // answer, nothing is then installed.
    if (!seams.confirm(done.preview, done.target) || done.preview.identical)
        return std::nullopt;
    installer::InstallOptions options;
    options.keep = installer::archiveKeepSetting();
    std::vector<std::string> problems;
    {
        core::ScreenPointer::Hourglass hourglass;
        try {
            done.result = installer::installFile(
                candidate.bytes, done.target,
                done.preview.installed ? done.preview.installed->newest : QDate(), options);
        } catch (const installer::InstallError &e) {
            seams.fail(QStringLiteral("%1 could not be installed: %2. The installed file is as it "
                                      "was.")
                           .arg(source, QString::fromUtf8(e.what())));
            return std::nullopt;
        }
        // From here on the file is installed, so problems no longer turn the result into none.
        // Those of the hooks are put after those of the install and told in one text: "a" and "b"
        // end it with "but: a; b".
        problems = done.result.problems;
        for (std::string &problem :
             installer::afterInstall({path, done.result.path, done.result.archived,
                                      done.preview.incoming.newest, restoring}))
            problems.push_back(std::move(problem));
    }
    if (!problems.empty()) {
        QStringList lines;
        for (const std::string &problem : problems)
            lines << QString::fromStdString(problem);
        seams.fail(QStringLiteral("%1 is installed, but: %2")
                       .arg(QFile::decodeName(done.result.path.c_str()),
                            lines.join(QStringLiteral("; "))));
    }
    return done;
}

} // namespace korvane::app
