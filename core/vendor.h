#pragma once

#include <QString>

namespace korvane::core {

// The maker's copyright notice (in the main window's caption) and copyright line (splash window,
// About box).
inline constexpr char copyrightNotice[] = "\u00A9 2026 Quantarel";
inline constexpr char copyrightLine[] = "Copyright \u00A9 2026 Quantarel";

// The vendor's web site is the program's only setting (build option KORVANE_VENDOR_WEB_ADDRESS).
// The start-up notices show it as a bare host name, the About box and the download instructions
// as a full web address.

// The host name as configured at build time, for example "www.korvane.example".
QString vendorHost();

// "www.korvane.example" -> "http://www.korvane.example/". A value that already carries a scheme
// keeps it; the result always ends in exactly one "/". An empty host gives an empty text.
QString fullWebAddress(const QString &host);

// fullWebAddress(vendorHost()).
QString vendorWebAddress();

} // namespace korvane::core
