/*
 * Every typed setter funnels into one function that stores the value, logs it and then acts on the
 * few members with side effects. A pass starts by setting the count, which sizes the point
 * vectors; values and labels then fill them through two independent cursors, and setting the
 * drawing state last signals a view to read the result. Dates and the value format must follow the
 * count, which clears them.
 */
#include "instrument/chartlogic/chartcontrol.h"

#include <cmath>
#include <limits>

namespace korvane::instrument {

namespace {

// A chart takes about twenty sets; activations add one each.
constexpr std::size_t maxLogSize = 1024;

double asDouble(const ChartControl::MemberValue &v)
{
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    return 0.0;
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN and infinities become 0
// because llround has no defined result for them.
std::int64_t asInt(const ChartControl::MemberValue &v)
{
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto *d = std::get_if<double>(&v))
        return std::isfinite(*d) ? static_cast<std::int64_t>(std::llround(*d)) : 0;
    return 0;
}

} // namespace

ChartControl::ChartControl(QObject *parent) : QObject(parent) {}

void ChartControl::setInt(int member, std::int64_t value)
{
    record(member, value);
}

void ChartControl::setDouble(int member, double value)
{
    record(member, value);
}

void ChartControl::setText(int member, const QString &text)
{
    record(member, text);
}

void ChartControl::record(int member, MemberValue value)
{
    switch (member) {
    case NextValue: {
        if (m_valueCursor < m_values.size()) {
            const auto *text = std::get_if<QString>(&value);
            // Text becomes a gap here, not the 0 that asDouble would return and a view would plot.
            m_values[m_valueCursor] =
                text ? std::numeric_limits<double>::quiet_NaN() : asDouble(value);
        }
        // Advances even past the end, so surplus values are dropped until a rewind or a new count.
        ++m_valueCursor;
        m_members[member] = std::move(value);
        return; // per-point members stay out of the log
    }
    case NextLabel: {
        if (m_labelCursor < m_labels.size()) {
            if (const auto *text = std::get_if<QString>(&value))
                m_labels[m_labelCursor] = *text;
            else
                m_labels[m_labelCursor] = QString::number(asDouble(value));
        }
        ++m_labelCursor;
        m_members[member] = std::move(value);
        return;
    }
    default:
        break;
    }

    // Copied, not moved: the log and the switch below still need the value.
    m_members[member] = value;
    if (member == PointCount)
        m_log.clear();
    else if (m_log.size() >= maxLogSize)
        m_log.erase(m_log.begin(), m_log.begin() + maxLogSize / 2);
    m_log.push_back(MemberSet{member, value});

    // Runs after the store, so a directly connected slot already reads the new state.
    switch (member) {
    case PointCount:
        setCount(asInt(value));
        break;
    case RewindPoints:
        if (asInt(value) == 1) {
            // Only the cursors move; old points stay until overwritten.
            m_valueCursor = 0;
            m_labelCursor = 0;
        }
        break;
    case DrawingState: {
        const std::int64_t state = asInt(value);
        if (state == Drawn)
            emit drawn();
        else if (state == Cleared)
            emit cleared();
        break;
    }
    default:
        break;
    }
}

void ChartControl::setCount(std::int64_t count)
{
    if (count < 0)
        count = 0;
    const auto n = static_cast<std::size_t>(count);
    m_values.assign(n, std::numeric_limits<double>::quiet_NaN());
    m_labels.assign(n, QString());
    m_dates.clear();
    m_valueFormat.reset();
    m_valueCursor = 0;
    m_labelCursor = 0;
}

std::int64_t ChartControl::member(int member) const
{
    // Read from the vector, so a count set to -5 reads back as 0.
    if (member == PointCount)
        return pointCount();
    const auto it = m_members.find(member);
    return it == m_members.end() ? 0 : asInt(it->second);
}

double ChartControl::memberDouble(int member) const
{
    if (member == PointCount)
        return static_cast<double>(pointCount());
    const auto it = m_members.find(member);
    return it == m_members.end() ? 0.0 : asDouble(it->second);
}

QString ChartControl::memberText(int member) const
{
    const auto it = m_members.find(member);
    if (it == m_members.end())
        return {};
    const auto *text = std::get_if<QString>(&it->second);
    return text ? *text : QString();
}

} // namespace korvane::instrument
