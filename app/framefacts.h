#pragma once

// The frame's own toolbar buttons and menus, written once: the frame builds them from here and the
// command layer knows them by these names. Buttons 2 to 5 and the instrument menus belong to the
// instrument windows (windowTraits and the instrument table).
namespace korvane::app {

// Toolbar1's buttons are numbered 1 to 7 from the left.
inline constexpr int toolbarButtonCount = 7;
inline constexpr int downLoadButton = 1;
inline constexpr int helpButton = 6;
inline constexpr int exitButton = 7;

struct OwnButton {
    int button;
    const char *caption;
    const char *toolTip; // null: none
};
inline constexpr OwnButton ownButtons[] = {
    {downLoadButton, "Down Load", "Down Load"},
    {helpButton, "Help", nullptr},
    {exitButton, "Exit", nullptr},
};

// A menu or menu entry: its control name, its caption and its keyboard mnemonic (a letter of the
// caption).
struct MenuFact {
    const char *controlName;
    const char *caption;
    char key;
};
// The File menu: the Signal Board, the comparison with an older network file, the briefing page,
// reading the network file again, installing a downloaded file or an earlier one (and whether each
// install writes its briefing), and Exit
// (toolbar button 7).
inline constexpr MenuFact fileMenu = {"File", "File", 'F'};
inline constexpr MenuFact boardMenuEntry = {"SignalBoard", "Signal Board", 'S'};
inline constexpr MenuFact compareMenuEntry = {"Compare", "Compare with an older file...", 'C'};
inline constexpr MenuFact briefingMenuEntry = {"Briefing", "Briefing...", 'B'};
inline constexpr MenuFact recordEarlierMenuEntry = {"RecordEarlier", "Record earlier downloads...",
                                                    'a'};
inline constexpr MenuFact reloadMenuEntry = {"Reload", "Reload", 'R'};
inline constexpr MenuFact installMenuEntry = {"InstallFile", "Install a downloaded file...", 'I'};
inline constexpr MenuFact goBackMenuEntry = {"GoBack", "Go back to an earlier file...", 'G'};
// Checkable: the briefing of each file installed is written beside the archive.
inline constexpr MenuFact briefingAfterInstallMenuEntry = {
    "BriefingAfterInstall", "Write the briefing after each install", 'W'};
inline constexpr MenuFact exitMenuEntry = {"Exit", "Exit", 'x'};
inline constexpr MenuFact downloadMenu = {"DownL", "Download", 'D'};
inline constexpr MenuFact webMenuEntry = {"Web", "KORVANE Website", 'K'};
// The View menu: the four instrument windows (toolbar buttons 2 to 5, named after their buttons),
// then the trust page of the open instrument window, and back, then the instrument window's zoom.
inline constexpr MenuFact viewMenu = {"View", "View", 'V'};
inline constexpr MenuFact trustMenuEntry = {"TrustSheet", "Trust Sheet", 'T'};
inline constexpr MenuFact zoomInMenuEntry = {"ZoomIn", "Zoom In", 'Z'};
inline constexpr MenuFact zoomOutMenuEntry = {"ZoomOut", "Zoom Out", 'O'};
inline constexpr MenuFact actualSizeMenuEntry = {"ActualSize", "Actual Size", 'A'};
inline constexpr MenuFact helpMenu = {"Help", "Help", 'H'};
inline constexpr MenuFact helpFileMenuEntry = {"KORHELP", "KORVANE Helpfile Contents", 'H'};
inline constexpr MenuFact aboutMenuEntry = {"About", "About", 'A'};

} // namespace korvane::app
