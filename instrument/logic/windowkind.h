#pragma once

#include <QString>
#include <array>

namespace korvane::instrument {

// The four instrument windows, built from one design.
enum class WindowKind { Cur, Indx, Nyse1, Nasdaq1 };

inline constexpr std::array<WindowKind, 4> allWindowKinds = {
    WindowKind::Cur, WindowKind::Indx, WindowKind::Nyse1, WindowKind::Nasdaq1};

// The window's own short name: "Cur", "Indx", "Nyse1", "Nasdaq1".
QString windowName(WindowKind kind);

} // namespace korvane::instrument
