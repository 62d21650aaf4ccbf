#pragma once

#include "instrument/logic/rgb.h"
#include "instrument/logic/windowkind.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace korvane::instrument {

enum class Signal { Buy, Sell };

// The three fields of the newest statistics row that the summary reads; an invalid date or a
// missing close stands for an empty (null) field.
struct SignalRow {
    QDate date;
    std::optional<double> close;
    QString sign;
};

// Everything ShowSignalSummary writes, worked out from the newest row.
struct SignalSummary {
    Signal signal = Signal::Sell;
    QString signalLetter;      // first character of Sign, empty for an empty Sign
    QString timeLabel;         // " 10AM EDT ", " 16PM EDT ", " Close " or empty
    QString frame1Caption;     // "<date> <label> Basic Signal: BUY <close>"
    Rgb frame1Colour;          // blue for BUY, red for SELL
    QDate nextSignalDate;      // invalid when the row has no date
    QString adviceGridCaption; // TDBGridS2: "NEXT BASIC Signal At: <next> <label>"
    QString stopFrameCaption;  // Frame3D5: "SP/SL Current Period: <date> <label> <next> <label>"
};

// The time label looked up by instrument id; empty for an id outside 1..24.
QString timeLabelForId(int id);

// The time label as the window picks it: Nyse1 and Nasdaq1 always " Close ".
QString timeLabel(WindowKind window, int id);

// BUY exactly when Sign starts with "B" (case-sensitive); SELL otherwise, also when empty.
Signal signalFromSign(const QString &sign);

// "BUY" or "SELL"; "" for no signal.
QString signalWord(Signal signal);
QString signalWord(const std::optional<Signal> &signal);

// The text handed to the advisor: Sign's first character, or empty.
QString signalLetter(const QString &sign);

Rgb signalColour(Signal signal);

// The day after the newest row's date, a Saturday moved on to the Monday; nothing else (a Sunday
// stays, holidays count as days). Invalid for an invalid date.
QDate nextSignalDate(const QDate &lastDate);

// The caption texts; dates in the locale's short form (core::formatShortDate), the close in
// "#00.00". An invalid date or a missing close shows as empty text.
QString frame1Caption(const QDate &lastDate, const QString &timeLabel, Signal signal,
                      std::optional<double> close, const QLocale &locale = QLocale());
QString adviceGridCaption(const QDate &nextDate, const QString &timeLabel,
                          const QLocale &locale = QLocale());
QString stopFrameCaption(const QDate &lastDate, const QDate &nextDate, const QString &timeLabel,
                         const QLocale &locale = QLocale());

SignalSummary makeSignalSummary(WindowKind window, int id, const SignalRow &newestRow,
                                const QLocale &locale = QLocale());

} // namespace korvane::instrument
