/*
 * Supplies the wording and twips positions of the download instructions, relative to the group
 * frame, with the caller's address joined into the second step.
 */
#include "dialogs/downloadtexts.h"

namespace korvane::dialogs::download {

namespace {
constexpr int panelLeft = 240;
constexpr int panelWidth = 5175;
} // namespace

TextLine titleLine()
{
    return {{panelLeft, 600, panelWidth, 375},
            QStringLiteral("4 Easy Steps for Connection to Download.")};
}

// The order is fixed: the address line must stay at index addressStep and begin with
// connectPrefix, because the window rebuilds that line as a link from both. Each panel starts 105
// twips below the one above.
std::array<TextLine, 4> stepLines(const QString &fullAddress)
{
    return {{
        {{panelLeft, 1080, panelWidth, 375},
         QStringLiteral("1. Open Your Internet Connection And Use Your Browser. ")},
        {{panelLeft, 1560, panelWidth, 375}, QLatin1String(connectPrefix) + fullAddress},
        {{panelLeft, 2040, panelWidth, 375},
         QStringLiteral("3. Go to the Download Area 'Download KOR.NTW'.")},
        {{panelLeft, 2520, panelWidth, 1215},
         QStringLiteral(
             "4. Download the newest File named ' KORmmddyy.ZIP ' where mmddyy is the date "
             "for the file. After download to your computer, unzip the file and copy it to "
             "the directory where you have installed KORVANE. You are now ready to run "
             "KORVANE with the updated Networks and data.")},
    }};
}

} // namespace korvane::dialogs::download
