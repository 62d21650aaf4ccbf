#pragma once

#include "dialogs/textline.h"

#include <QList>

// Texts and layout of the About box `About1`. Places in twips, relative to the inner area.
namespace korvane::dialogs::about {

inline constexpr char caption[] = " ";
inline constexpr char title[] = "Artificial Neural Network";
inline constexpr char company[] = "Quantarel";
inline constexpr char okText[] = "OK";

inline constexpr int width = 4440;
inline constexpr int height = 7575;

inline constexpr TwipsBox titleBox{360, 240, 3735, 375};
inline constexpr TwipsBox companyBox{360, 720, 3735, 255};
inline constexpr TwipsBox copyrightBox{360, 1080, 3735, 255};
inline constexpr TwipsBox addressBox{360, 1440, 3735, 255};
inline constexpr TwipsBox okButton{1680, 7200, 1215, 255};

// The horizontal rule below the address.
inline constexpr int ruleLeft = 360;
inline constexpr int ruleRight = 4080;
inline constexpr int ruleTop = 1920;

inline constexpr double titlePointSize = 12.0;
inline constexpr double textPointSize = 8.25;
inline constexpr double okPointSize = 6.75;

inline constexpr int contactBlockCount = 4;

// The seventeen contact lines in four blocks, top to bottom; web address lines use fullAddress.
QList<TextLine> contactLines(const QString &fullAddress);

} // namespace korvane::dialogs::about
