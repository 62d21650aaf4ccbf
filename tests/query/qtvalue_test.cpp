/*
 * Checks the conversions between the Jet value types and their Qt counterparts: dates and times in
 * both directions, and single values one way into QVariant. The date cases make a round trip, so
 * an error in either direction shows.
 */
#include "jet/qtvalue.h"

#include <gtest/gtest.h>

using namespace korvane::jet;

namespace {

TEST(QtValue, DatesAcrossTheWholeAccessRange)
{
    struct Case {
        DateTime jet;
        QDate date;
        QTime time;
    };
    // Before day zero, 1899-12-30, the fraction of a Jet double still counts forward from
    // midnight: -1.25 is day -1 plus a quarter of a day, hence 1899-12-29 at 06:00 and not 18:00
    // the day before.
    const std::vector<Case> cases = {
        {DateTime::fromCivil(100, 1, 1), QDate(100, 1, 1), QTime(0, 0)},
        {DateTime::fromJetDouble(-1.25), QDate(1899, 12, 29), QTime(6, 0)},
        {DateTime::fromJetDouble(0), QDate(1899, 12, 30), QTime(0, 0)},
        {DateTime::fromCivil(1900, 2, 28, 12), QDate(1900, 2, 28), QTime(12, 0)},
        {DateTime::fromCivil(2000, 2, 29, 0, 0, 1), QDate(2000, 2, 29), QTime(0, 0, 1)},
        {DateTime::fromCivil(9999, 12, 31, 23, 59, 59), QDate(9999, 12, 31), QTime(23, 59, 59)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(toQDate(c.jet), c.date);
        const QDateTime dt = toQDateTime(c.jet);
        EXPECT_EQ(dt.date(), c.date);
        EXPECT_EQ(dt.time(), c.time);
        EXPECT_EQ(fromQDateTime(dt), c.jet);
        // A bare date converts to midnight of its day, so the expected value drops the time by
        // rebuilding it from whole days.
        EXPECT_EQ(fromQDate(c.date), DateTime{c.jet.days() * DateTime::msecsPerDay});
        // A local QDateTime converts by its wall-clock reading, not by its UTC instant.
        EXPECT_EQ(fromQDateTime(QDateTime(c.date, c.time, Qt::LocalTime)), c.jet);
    }
    EXPECT_THROW(fromQDate(QDate()), std::invalid_argument);
    EXPECT_THROW(fromQDateTime(QDateTime()), std::invalid_argument);
}

TEST(QtValue, ValuesToVariants)
{
    EXPECT_FALSE(toQVariant(Value{}).isValid());
    EXPECT_EQ(toQVariant(true), QVariant(true));
    const QVariant i = toQVariant(std::int64_t{-7});
    EXPECT_EQ(i.typeId(), QMetaType::LongLong);
    EXPECT_EQ(i.toLongLong(), -7);
    EXPECT_EQ(toQVariant(2.5).toDouble(), 2.5);
    // A raw currency value counts ten-thousandths: 12345 is 1.2345.
    EXPECT_EQ(toQVariant(korvane::core::Currency::fromRaw(12345)).toDouble(), 1.2345);
    EXPECT_EQ(toQVariant(Decimal{-1234, 2}).toDouble(), -12.34);
    EXPECT_EQ(toQVariant(DateTime::fromJetDouble(-1.25)).toDateTime(),
              QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
    EXPECT_EQ(toQVariant(std::string("Dollar/Yen \xE2\x82\xAC")).toString(),
              QString::fromUtf8("Dollar/Yen \xE2\x82\xAC"));
    // The length is passed explicitly because the first byte is zero, which would otherwise end
    // the literal.
    EXPECT_EQ(toQVariant(Bytes{0, 255}).toByteArray(), QByteArray("\x00\xff", 2));
}

} // namespace
