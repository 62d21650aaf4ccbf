/*
 * Returns a new QPalette of light text on dark surfaces and touches no application state, so a
 * caller has to set it on a widget or on the application.
 */
#pragma once

#include <QColor>
#include <QPalette>

namespace korvane::testsupport {

// A dark colour scheme as desktops bring it (Fusion's colours on a dark window).
inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xee, 0xee, 0xee);
    // Without a colour group, setColor fills the active, inactive and disabled groups alike, so
    // disabled text gets no paler colour here.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    return p;
}

} // namespace korvane::testsupport
