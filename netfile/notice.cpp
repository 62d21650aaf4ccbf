/*
 * Assembles Notice values from the constants in texts; nothing here opens a window. The builders
 * that return a braced list fill the members by position (kind, caption, lines, listLines, reason,
 * folder), so reordering the struct would misplace texts, and {} stands for a member the notice
 * does not use. No builder sets folder; it must be set on the returned value before folderLine
 * yields any text.
 */
#include "netfile/notice.h"

#include "core/installpaths.h"
#include "core/vendor.h"

namespace korvane::netfile {

const char *noticeName(NoticeKind kind)
{
    // There is no default label, so a compiler can warn when a new kind has no case. The string
    // also becomes the object name of the window that DialogNoticePresenter builds for the kind.
    switch (kind) {
    case NoticeKind::Network:
        return "Network";
    case NoticeKind::NewTraining:
        return "NewTraining";
    case NoticeKind::NetworkNew:
        return "NetworkNew";
    case NoticeKind::NetworkUp:
        return "NetworkUp";
    case NoticeKind::NetworkNo:
        return "NetworkNo";
    case NoticeKind::Installation:
        return "Installation";
    }
    return "";
}

std::string folderLine(const Notice &notice)
{
    return notice.folder.empty() ? std::string() : texts::networkFolder + notice.folder;
}

std::string vendorWebAddress()
{
    return core::vendorHost().toStdString();
}

namespace {
std::string downloadSiteLine(const char *tail)
{
    // The constant already ends in a blank, and tail follows the host name directly, so tail has
    // to bring its own punctuation or blank.
    return texts::downloadSiteAt + vendorWebAddress() + tail;
}
} // namespace

Notice networkNotice(std::string reason)
{
    return {NoticeKind::Network,
            texts::networkCaption,
            {texts::networkLine1, downloadSiteLine(" "), texts::fileNameDated, texts::unzipAndCopy,
             texts::runAgain},
            {},
            std::move(reason),
            {}};
}

Notice newTrainingNotice(std::vector<std::string> listLines)
{
    return {NoticeKind::NewTraining,
            texts::newTrainingCaption,
            {texts::systemMessage, texts::newBasicTraining},
            std::move(listLines),
            {},
            {}};
}

Notice networkNewNotice()
{
    // NoticeDialog pairs the lines with the entries of layoutOf by index and stops at the shorter
    // list. These seven lines match the seven entries for NetworkNew; a further line without an
    // entry would not appear.
    return {NoticeKind::NetworkNew,
            texts::networkNewCaption,
            {texts::networkNewLine1, downloadSiteLine(texts::versionUpgradeArea),
             texts::fileNameVersion, texts::unzipToTemporary, texts::deleteOldFile, texts::runSetup,
             texts::runAgain},
            {},
            {},
            {}};
}

Notice networkUpNotice(std::int64_t networkFileAge)
{
    return {NoticeKind::NetworkUp,
            texts::networkUpCaption,
            {texts::networkUpLine1,
             texts::fileIsPrefix + std::to_string(networkFileAge) + texts::daysOldSuffix,
             downloadSiteLine(" "), texts::fileNameDated, texts::unzipAndCopy, texts::runAgain},
            {},
            {},
            {}};
}

Notice networkNoNotice()
{
    return {NoticeKind::NetworkNo,
            texts::networkNoCaption,
            {texts::networkNoLine1, texts::networkNoLine2, texts::networkNoLine3, texts::runAgain},
            {},
            {},
            {}};
}

Notice installationNotice(const std::vector<std::string> &problems)
{
    Notice notice;
    notice.kind = NoticeKind::Installation;
    notice.caption = texts::installationCaption;
    // The order of problems is kept, and an empty list gives a notice with a caption but no lines.
    for (const std::string &problem : problems)
        notice.lines.push_back(core::notInstalledText(problem));
    return notice;
}

} // namespace korvane::netfile
