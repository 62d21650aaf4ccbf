#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::netfile {

// The five start-up notices, whose names are the windows' own, and the message that KORVANE is
// not installed completely.
enum class NoticeKind { Network, NewTraining, NetworkNew, NetworkUp, NetworkNo, Installation };

const char *noticeName(NoticeKind kind); // "Network", "NewTraining", ..., "Installation"

// What a notice shows: its caption and its text lines from top to bottom. A widget lays them
// out; tests compare them.
struct Notice {
    NoticeKind kind = NoticeKind::Network;
    std::string caption;
    std::vector<std::string> lines;     // the fixed lines, in order
    std::vector<std::string> listLines; // NewTraining only: one line per newly trained network
    std::string reason;                 // Network only: why the file is unusable, when that is
                                        // not simply a missing file; empty otherwise
    std::string folder; // Network, NetworkUp: the folder where the network file was expected
                        // (or lies), shown on a line of its own (folderLine); empty: none
};

// The line that names a notice's folder.
std::string folderLine(const Notice &notice);

// The vendor's host name, a build setting (KORVANE_VENDOR_WEB_ADDRESS).
std::string vendorWebAddress();

// Exact texts of the notices, spelled as the program shows them (doubled and trailing blanks
// included).
namespace texts {
inline constexpr char informationFrame[] = "Information";
inline constexpr char ok[] = "OK";

inline constexpr char networkCaption[] = "Missing Network File";
inline constexpr char networkLine1[] = "You Have Tried To Run KORVANE Without The NetWork File";
inline constexpr char downloadSiteAt[] = "You Get The File From The Download Site at ";
inline constexpr char fileNameDated[] =
    "Name Of The File: KORmmddyy.zip (mmddyy : date of the file)";
inline constexpr char unzipAndCopy[] = "After Download Unzip The File And Copy The Unzipped File  "
                                       "'KOR.ntw' to The Directory Where KORVANE Is Installed";
inline constexpr char runAgain[] = "Now Run KORVANE Again";

inline constexpr char newTrainingCaption[] = "KORVANE New Training Information";
inline constexpr char systemMessage[] = "SYSTEM MESSAGE";
inline constexpr char newBasicTraining[] =
    "NEW Basic Training - Advice And Statistics For The Following Networks.";
inline constexpr char newTrainingSeparator[] = "  -  ";

inline constexpr char networkNewCaption[] = "New KORVANE Version";
inline constexpr char networkNewLine1[] = "New Free Version Upgrade !!!";
inline constexpr char versionUpgradeArea[] = ". Go to the area 'Version Upgrade'.";
inline constexpr char fileNameVersion[] = "Name Of The File: KORVANExxxxx.zip (xxxxx: Version No) ";
inline constexpr char unzipToTemporary[] =
    "After Download Unzip The Files To A Temporary Directory.";
inline constexpr char deleteOldFile[] =
    "To Avoid Conflicts With The New Program, It Is Strongly Recommended To Delete The Old File: "
    "'KORVANE.exe or KORVANE-www.exe' Before Starting The New Installation.";
inline constexpr char runSetup[] =
    "Run 'Setup.exe' And Follow Instructions on the Screen. Remember to install in the same "
    "directory as the original installation.";

inline constexpr char networkUpCaption[] = "Update Networks";
inline constexpr char networkUpLine1[] = "You Need To Update  KORVANE' s Network File.";
inline constexpr char fileIsPrefix[] = "The File You Have Is ";
inline constexpr char daysOldSuffix[] = " Days Old.";

inline constexpr char networkNoCaption[] = "Incorrect Date/Time";
inline constexpr char networkNoLine1[] = "Your Computers Date / Time Is Incorrect.";
inline constexpr char networkNoLine2[] =
    "Because Of The Training Of The Artificial Neural Networks KORVANE Will Only Run If The "
    "Date/Time Is Correct.";
inline constexpr char networkNoLine3[] =
    "Correct The Date/Time In Windows Controlpanel 'Date/Time'";

// Our own: the reason shown when the file opens but holds no dated trading day.
inline constexpr char noTradingDays[] =
    "The file you have holds no dated trading days, so it cannot be used.";

// Our own: the line naming the folder of the network file.
inline constexpr char networkFolder[] = "Folder of the network file: ";

// Our own: the caption of the message that the installation is incomplete.
inline constexpr char installationCaption[] = "KORVANE";

// The version of the network file this program is made for.
inline constexpr char currentVersion[] = "1.100";
} // namespace texts

Notice networkNotice(std::string reason = {});
Notice newTrainingNotice(std::vector<std::string> listLines);
Notice networkNewNotice();
Notice networkUpNotice(std::int64_t networkFileAge);
Notice networkNoNotice();
// One line for each problem: core::notInstalledText(problem).
Notice installationNotice(const std::vector<std::string> &problems);

} // namespace korvane::netfile
