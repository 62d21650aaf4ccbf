/*
 * Converts Jet values to Qt types and back by shifting between day counts from 1899-12-30 and
 * Julian day numbers. The pure date functions carry the epoch arithmetic, and the date-time
 * functions add the milliseconds of the day to their result. The QVariant conversion picks its
 * result by the alternative the value holds.
 */
#include "jet/qtvalue.h"

#include <QByteArray>
#include <QString>
#include <QTime>
#include <stdexcept>

namespace korvane::jet {

namespace {
// Julian day number of 1899-12-30, day 0 of Jet dates.
constexpr qint64 jetEpochJulianDay = 2415019;
} // namespace

QDate toQDate(DateTime value)
{
    return QDate::fromJulianDay(jetEpochJulianDay + value.days());
}

QDateTime toQDateTime(DateTime value)
{
    return QDateTime(toQDate(value),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(value.msecsOfDay())),
                     Qt::UTC);
}

DateTime fromQDate(QDate date)
{
    if (!date.isValid())
        throw std::invalid_argument("invalid date");
    // Gives midnight of that day. 1900-01-01 is Julian day 2415021, so it lands 2 days after the
    // epoch; dates before the epoch give a negative count.
    return DateTime{(date.toJulianDay() - jetEpochJulianDay) * DateTime::msecsPerDay};
}

DateTime fromQDateTime(const QDateTime &value)
{
    if (!value.isValid() || !value.time().isValid())
        throw std::invalid_argument("invalid date and time");
    return DateTime{fromQDate(value.date()).msecs + value.time().msecsSinceStartOfDay()};
}

QVariant toQVariant(const Value &value)
{
    struct Visitor {
        QVariant operator()(std::monostate) const { return {}; }
        QVariant operator()(bool v) const { return v; }
        // Where std::int64_t is long, as on 64-bit Linux, QVariant has no constructor for it and
        // the call would be ambiguous without the cast.
        QVariant operator()(std::int64_t v) const { return static_cast<qlonglong>(v); }
        QVariant operator()(double v) const { return v; }
        QVariant operator()(core::Currency v) const { return v.toDouble(); }
        QVariant operator()(const Decimal &v) const { return v.toDouble(); }
        QVariant operator()(DateTime v) const { return toQDateTime(v); }
        QVariant operator()(const std::string &v) const
        {
            // Passing the length keeps zero bytes inside the text.
            return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
        }
        QVariant operator()(const Bytes &v) const
        {
            return QByteArray(reinterpret_cast<const char *>(v.data()),
                              static_cast<qsizetype>(v.size()));
        }
    };
    return std::visit(Visitor{}, value);
}

} // namespace korvane::jet
