#pragma once

#include "dialogs/textline.h"

#include <array>

// Texts and layout of the download instructions `DownLoad`. Places in twips.
namespace korvane::dialogs::download {

inline constexpr char caption[] = "Down Load from KORVANE Website";
inline constexpr char heading[] = "Updating Your Network File";
inline constexpr char okText[] = "OK";

inline constexpr int width = 6135;
inline constexpr int height = 4755;

// The group frame, relative to the window; the lines inside it are relative to the frame.
inline constexpr TwipsBox frame{240, 240, 5655, 3975};
inline constexpr TwipsBox okButton{2640, 4320, 975, 375};

inline constexpr double titlePointSize = 9.75;
inline constexpr double headingPointSize = 12.0;
inline constexpr double stepPointSize = 8.25;

// Line 1 (red).
TextLine titleLine();

// Lines 2 to 5 (blue), the control array of four panels, indexes 0 to 3. The second one names the
// vendor's full web address.
std::array<TextLine, 4> stepLines(const QString &fullAddress);

// Index of the step line that holds the web address.
inline constexpr int addressStep = 1;
// Its text up to the address.
inline constexpr char connectPrefix[] = "2. Connect to ";

} // namespace korvane::dialogs::download
