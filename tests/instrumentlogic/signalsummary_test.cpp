/*
 * Checks the captions, signal, colour and next date that makeSignalSummary derives from a window,
 * an instrument id, one statistics row and a locale. nextSignalDate and the time label lookups are
 * also tested on their own, since the captions show their results. Expected captions are exact to
 * the blank: a time label brings its own blank at either end and the joints add more.
 */
#include "instrument/logic/signalsummary.h"

#include <gtest/gtest.h>

using namespace korvane::instrument;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

TEST(SignalSummary, NextSignalDateSkipsOnlySaturday)
{
    const struct {
        QDate last, next;
    } cases[] = {
        {QDate(1998, 1, 2), QDate(1998, 1, 5)},   // Friday -> Monday
        {QDate(1998, 1, 3), QDate(1998, 1, 4)},   // Saturday -> Sunday, no correction
        {QDate(1997, 12, 31), QDate(1998, 1, 1)}, // holidays are not skipped
        {QDate(1998, 1, 4), QDate(1998, 1, 5)},   // Sunday -> Monday
        {QDate(2000, 2, 28), QDate(2000, 2, 29)}, // Monday, leap year
        {QDate(1999, 12, 31), QDate(2000, 1, 3)}, // Friday across the year
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextSignalDate(c.last), c.next) << c.last.toString().toStdString();
    // No date in, no date out: the weekend correction must not turn an invalid date into a real
    // one.
    EXPECT_FALSE(nextSignalDate(QDate()).isValid());
}

TEST(SignalSummary, CaptionsCarryTheTimeLabelInEachPlace)
{
    const struct {
        WindowKind window;
        int id;
        const char *label;
    } cases[] = {
        {WindowKind::Cur, 4, " 16PM EDT "},   {WindowKind::Cur, 5, " 16PM EDT "},
        {WindowKind::Cur, 1, " 10AM EDT "},   {WindowKind::Cur, 12, " 10AM EDT "},
        {WindowKind::Indx, 8, " Close "},     {WindowKind::Nyse1, 16, " Close "},
        {WindowKind::Nasdaq1, 24, " Close "},
    };
    // 2 January 1998 is a Friday, so the next signal falls on Monday the 5th. The close 1.7965 is
    // rounded to two decimals and padded to two digits before the separator, giving 01.80.
    const SignalRow row{QDate(1998, 1, 2), 1.7965, QStringLiteral("BUY")};
    for (const auto &c : cases) {
        const QString label = QString::fromLatin1(c.label);
        const SignalSummary s = makeSignalSummary(c.window, c.id, row, english);
        EXPECT_EQ(s.timeLabel, label);
        EXPECT_EQ(s.frame1Caption, "1/2/1998 " + label + " Basic Signal: BUY 01.80");
        EXPECT_EQ(s.adviceGridCaption, "NEXT BASIC Signal At: 1/5/1998 " + label);
        EXPECT_EQ(s.stopFrameCaption,
                  "SP/SL Current Period: 1/2/1998 " + label + " 1/5/1998 " + label);
        EXPECT_EQ(s.nextSignalDate, QDate(1998, 1, 5));
    }
    // Spelled out once, spaces and all.
    EXPECT_EQ(makeSignalSummary(WindowKind::Cur, 4, row, english).frame1Caption,
              "1/2/1998  16PM EDT  Basic Signal: BUY 01.80");
}

TEST(SignalSummary, TimeLabelRules)
{
    // An id outside 1 to 24 gives an empty label, not an error.
    EXPECT_EQ(timeLabelForId(0), "");
    EXPECT_EQ(timeLabelForId(25), "");
    EXPECT_EQ(timeLabelForId(6), " Close ");
    // The stock windows do not look the id up.
    EXPECT_EQ(timeLabel(WindowKind::Nyse1, 99), " Close ");
    EXPECT_EQ(timeLabel(WindowKind::Nasdaq1, 1), " Close ");
    EXPECT_EQ(timeLabel(WindowKind::Cur, 99), "");
    // An empty label leaves two spaces between the date and the word Basic.
    const SignalRow row{QDate(1998, 1, 2), 4321.0, QStringLiteral("SELL")};
    EXPECT_EQ(makeSignalSummary(WindowKind::Cur, 99, row, english).frame1Caption,
              "1/2/1998  Basic Signal: SELL 4321.00");
}

// The comparison is exact and case-sensitive, so "buy" counts as a sell. The letter is the first
// character of the text and does not follow the signal: "X" keeps X although the caption says
// SELL.
TEST(SignalSummary, SignalColourAndLetterFromSign)
{
    const struct {
        const char *sign;
        Signal signal;
        const char *letter;
    } cases[] = {
        {"BUY", Signal::Buy, "B"}, {"B", Signal::Buy, "B"},    {"SELL", Signal::Sell, "S"},
        {"", Signal::Sell, ""},    {"buy", Signal::Sell, "b"}, {"X", Signal::Sell, "X"},
    };
    for (const auto &c : cases) {
        const SignalRow row{QDate(1998, 1, 2), 100.0, QString::fromLatin1(c.sign)};
        const SignalSummary s = makeSignalSummary(WindowKind::Indx, 7, row, english);
        EXPECT_EQ(s.signal, c.signal) << c.sign;
        EXPECT_EQ(s.signalLetter, c.letter);
        // The outer parentheses keep the commas inside the braces from being read as macro
        // arguments.
        EXPECT_EQ(s.frame1Colour, (c.signal == Signal::Buy ? Rgb{0, 0, 255} : Rgb{255, 0, 0}));
        EXPECT_EQ(s.frame1Caption, c.signal == Signal::Buy
                                       ? "1/2/1998  Close  Basic Signal: BUY 100.00"
                                       : "1/2/1998  Close  Basic Signal: SELL 100.00");
    }
}

TEST(SignalSummary, LocaleAndEmptyFields)
{
    // 31 December 1997 is a Wednesday, so the next date is simply the day after. The locale
    // changes the date and the decimal comma, while the words stay English.
    const SignalRow row{QDate(1997, 12, 31), 5.75, QStringLiteral("B")};
    const SignalSummary s = makeSignalSummary(WindowKind::Nyse1, 13, row, german);
    EXPECT_EQ(s.frame1Caption, "31.12.1997  Close  Basic Signal: BUY 05,75");
    EXPECT_EQ(s.stopFrameCaption, "SP/SL Current Period: 31.12.1997  Close  01.01.1998  Close ");

    // Missing values become empty text, but the blanks around them stay: the two leading ones are
    // the joint after the date and the label's own first blank.
    const SignalSummary empty = makeSignalSummary(WindowKind::Cur, 1, SignalRow{}, english);
    EXPECT_EQ(empty.signal, Signal::Sell);
    EXPECT_EQ(empty.frame1Caption, "  10AM EDT  Basic Signal: SELL ");
    EXPECT_EQ(empty.adviceGridCaption, "NEXT BASIC Signal At:   10AM EDT ");
}

} // namespace
