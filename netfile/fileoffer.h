#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace korvane::netfile {

// What a network file that replaced the one shown is, told by its newest day against the shown
// file's: the reload bar and File > Reload say it in these words, and going back in time is asked
// about first.
enum class OfferKind {
    Newer, // data to a later day
    Same,  // the same newest day: the file changed, its days may differ
    Older, // data to an earlier day: taking it goes back in time
};

struct FileOffer {
    OfferKind kind = OfferKind::Newer;
    QString text;     // the bar's line
    QString action;   // its button
    QString question; // asked before an older file is taken; "" for the others
};

// Dates in the one short form (core::formatShortDate). An invalid date counts as no data.
FileOffer fileOffer(const QDate &shown, const QDate &arrived, const QLocale &locale = QLocale());

// Why a file cannot be used, in words for the bar, from the reader's reason (kept for Details).
QString unusableInWords(const QString &reason);

} // namespace korvane::netfile
