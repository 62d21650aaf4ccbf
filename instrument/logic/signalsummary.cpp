/*
 * Turns the newest statistics row into the signal, dates, colour and captions that an instrument
 * window shows. makeSignalSummary calls the small functions in order of dependence: the time
 * label, the signal and the next date come first, because the captions are put together from them.
 * The functions keep no state, so each can also be called by itself.
 */
#include "instrument/logic/signalsummary.h"

#include "core/formats.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"

namespace korvane::instrument {

QString timeLabelForId(int id)
{
    const Instrument *instrument = instrumentById(id);
    return instrument ? instrument->timeLabel : QString();
}

QString timeLabel(WindowKind window, int id)
{
    // The window's rule wins over the id, so a window with AlwaysClose shows " Close " whatever id
    // it is given, even one outside the table.
    if (windowTraits(window).timeLabelRule == TimeLabelRule::AlwaysClose)
        return QStringLiteral(" Close ");
    return timeLabelForId(id);
}

Signal signalFromSign(const QString &sign)
{
    return sign.startsWith(QLatin1Char('B'), Qt::CaseSensitive) ? Signal::Buy : Signal::Sell;
}

QString signalWord(Signal signal)
{
    return signal == Signal::Buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

QString signalWord(const std::optional<Signal> &signal)
{
    return signal ? signalWord(*signal) : QString();
}

QString signalLetter(const QString &sign)
{
    // The character is passed on as it stands, so for a Sign of "b" the letter is "b" while
    // signalFromSign gives SELL.
    return sign.left(1);
}

Rgb signalColour(Signal signal)
{
    return signal == Signal::Buy ? rgbBlue : rgbRed;
}

QDate nextSignalDate(const QDate &lastDate)
{
    if (!lastDate.isValid())
        return QDate();
    QDate next = lastDate.addDays(1);
    // After a Friday the 5th the next day is Saturday the 6th, which moves on to Monday the 8th;
    // after a Thursday it is simply the Friday.
    if (next.dayOfWeek() == Qt::Saturday)
        next = next.addDays(2);
    return next;
}

QString frame1Caption(const QDate &lastDate, const QString &timeLabel, Signal signal,
                      std::optional<double> close, const QLocale &locale)
{
    // The label brings its own blanks, so " Close " stands with two blanks on either side here.
    // The last text ends in a blank, which stays when there is no close.
    return core::formatShortDate(lastDate, locale) + QStringLiteral(" ") + timeLabel +
           (signal == Signal::Buy ? QStringLiteral(" Basic Signal: BUY ")
                                  : QStringLiteral(" Basic Signal: SELL ")) +
           (close ? core::formatHash00(*close, locale) : QString());
}

QString adviceGridCaption(const QDate &nextDate, const QString &timeLabel, const QLocale &locale)
{
    return QStringLiteral("NEXT BASIC Signal At: ") + core::formatShortDate(nextDate, locale) +
           QStringLiteral(" ") + timeLabel;
}

QString stopFrameCaption(const QDate &lastDate, const QDate &nextDate, const QString &timeLabel,
                         const QLocale &locale)
{
    return QStringLiteral("SP/SL Current Period: ") + core::formatShortDate(lastDate, locale) +
           QStringLiteral(" ") + timeLabel + QStringLiteral(" ") +
           core::formatShortDate(nextDate, locale) + QStringLiteral(" ") + timeLabel;
}

SignalSummary makeSignalSummary(WindowKind window, int id, const SignalRow &newestRow,
                                const QLocale &locale)
{
    SignalSummary s;
    s.timeLabel = timeLabel(window, id);
    s.signal = signalFromSign(newestRow.sign);
    s.signalLetter = signalLetter(newestRow.sign);
    s.frame1Colour = signalColour(s.signal);
    s.frame1Caption = frame1Caption(newestRow.date, s.timeLabel, s.signal, newestRow.close, locale);
    // Must be set before the two captions below, which both show this date.
    s.nextSignalDate = nextSignalDate(newestRow.date);
    s.adviceGridCaption = adviceGridCaption(s.nextSignalDate, s.timeLabel, locale);
    s.stopFrameCaption = stopFrameCaption(newestRow.date, s.nextSignalDate, s.timeLabel, locale);
    return s;
}

} // namespace korvane::instrument
