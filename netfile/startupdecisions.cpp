/*
 * Turns values read from the network file into start-up decisions: how old the data are, whether
 * the version or new training calls for a notice, and whether the program may go on. The functions
 * that take a non-const Recordset move its current row, so a caller must not count on its position
 * afterwards. Both the training list and the version comparison go through defaultText, so a
 * change to its output affects both. Today's date is passed in, which keeps the age check
 * independent of the clock.
 */
#include "netfile/startupdecisions.h"

#include "core/formats.h"

#include <QLocale>
#include <QTime>
#include <cmath>
#include <sstream>

namespace korvane::netfile {

namespace {

bool isTrue(const jet::Value &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b;
    // A yes/no stored as a number: Jet's True is -1, and any non-zero value counts as True.
    if (const auto number = jet::toNumber(value))
        return *number != 0.0;
    // A value that is neither a bool nor convertible to a number counts as False.
    return false;
}

std::string numberText(double value)
{
    std::ostringstream out;
    // Fifteen significant digits hide the binary rounding of a double: 0.1 comes out as "0.1", not
    // "0.10000000000000001". Trailing zeros are dropped.
    out.precision(15);
    out << value;
    return out.str();
}

} // namespace

std::string defaultText(const jet::Value &value)
{
    if (jet::isNull(value))
        return {};
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *date = std::get_if<jet::DateTime>(&value)) {
        const auto civil = date->toCivil();
        const QLocale locale;
        QString result = core::formatShortDate(QDate(civil.year, civil.month, civil.day), locale);
        // A time of exactly midnight counts as no time, so such a value shows its date alone.
        if (date->msecsOfDay() != 0) {
            const QTime time(civil.hour, civil.minute, civil.second);
            // The long time form, without the time zone that some locales add to it.
            QString format = locale.timeFormat(QLocale::LongFormat);
            // In a Qt time format t stands for the time zone. "HH:mm:ss t" becomes "HH:mm:ss "
            // here, and trimmed() then takes off the blank left behind.
            format.remove(QLatin1Char('t'));
            result += QLatin1Char(' ') + locale.toString(time, format.trimmed());
        }
        return result.toStdString();
    }
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? "True" : "False";
    // Integers are handled before the general number case, because numberText would round long
    // ones: 1234567890123456 would come out as "1.23456789012346e+15".
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto *money = std::get_if<core::Currency>(&value))
        return numberText(money->toDouble());
    if (const auto *decimal = std::get_if<jet::Decimal>(&value))
        return decimal->toString();
    if (const auto number = jet::toNumber(value))
        return numberText(*number);
    return {};
}

Training currentTraining(const jet::Recordset &idnameSet)
{
    return {isTrue(idnameSet.field("NewTraining")), idnameSet.field("NewTrainDate")};
}

std::optional<Training> trainingOf(jet::Recordset &idnameSet, int id)
{
    try {
        if (idnameSet.seekEqual(jet::Value{std::int64_t{id}}))
            return currentTraining(idnameSet);
    } catch (const std::exception &) {
        // No index to seek with, or a file without the fields: nothing is known of training.
    }
    return std::nullopt;
}

std::vector<std::string> newTrainingLines(jet::Recordset &idnameSet)
{
    std::vector<std::string> lines;
    if (idnameSet.recordCount() == 0)
        return lines;
    for (idnameSet.moveFirst(); !idnameSet.eof(); idnameSet.moveNext()) {
        const Training training = currentTraining(idnameSet);
        if (!training.newTraining)
            continue;
        // The separator is added even when a value is missing: Name "A" with a Null date gives "A
        // -  ".
        lines.push_back(defaultText(idnameSet.field("Name")) + texts::newTrainingSeparator +
                        defaultText(training.newTrainDate));
    }
    return lines;
}

bool versionNeedsNotice(const jet::Value &verNo)
{
    if (jet::isNull(verNo))
        return false;
    // The comparison is between texts, so "1.1" differs from "1.100" although the numbers are
    // equal.
    return defaultText(verNo) != texts::currentVersion;
}

std::optional<std::string> fileVersion(jet::Recordset &versionSet)
{
    try {
        if (versionSet.recordCount() == 0)
            return std::nullopt;
        versionSet.moveFirst();
        const jet::Value verNo = versionSet.field("VerNo");
        if (jet::isNull(verNo))
            return std::nullopt;
        return defaultText(verNo);
    } catch (const std::exception &) {
        // A failed read gives the same answer as an empty VerNo, so callers cannot tell the two
        // apart.
        return std::nullopt;
    }
}

std::optional<jet::DateTime> newestStatDate(jet::Recordset &statSet)
{
    if (statSet.recordCount() == 0)
        return std::nullopt;
    // No other row is compared, so the result is the newest date only while the set is in
    // ascending order.
    statSet.moveLast();
    const jet::Value date = statSet.field("date");
    if (const auto *d = std::get_if<jet::DateTime>(&date))
        return *d;
    return std::nullopt;
}

std::int64_t jetDayNumber(const QDate &date)
{
    // 1899-12-31 gives 1 and 1900-01-01 gives 2; earlier dates are negative.
    return QDate(1899, 12, 30).daysTo(date);
}

bool isAgeWarningDay(const QDate &today)
{
    const int weekday = today.dayOfWeek(); // 1 = Monday ... 7 = Sunday
    return weekday != Qt::Saturday && weekday != Qt::Sunday;
}

AgeCheck checkNetworkFileAge(const std::optional<jet::DateTime> &newest, const QDate &today)
{
    AgeCheck result;
    if (!newest) {
        // The age stays 0 in this case, so callers have to look at goOn and not take 0 for fresh
        // data.
        result.notice = networkNotice(texts::noTradingDays);
        result.goOn = false;
        return result;
    }
    // Both sides count days from the same origin. With the newest day 45000, today 45001 gives 1
    // and no notice, 45002 (a Friday) gives 2 and NetworkUp, and 44999 gives -1 and a refusal.
    result.age = jetDayNumber(today) - newest->days();
    if (result.age < 0) {
        result.notice = networkNoNotice();
        result.goOn = false;
    } else if (result.age >= 2) {
        // A weekend drops only the notice; age is still reported and goOn stays true. Friday's
        // data are 2 days old on Sunday without a warning, and 3 days old on Monday with one.
        if (isAgeWarningDay(today))
            result.notice = networkUpNotice(result.age);
    }
    return result;
}

} // namespace korvane::netfile
