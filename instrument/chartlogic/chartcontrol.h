#pragma once

// moc cannot parse the standard library's concepts, which this pulls in.
#ifndef Q_MOC_RUN
#include "core/formats.h"
#endif

#include <QDate>
#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace korvane::instrument {

// The chart control Graph1, addressed by member numbers. It holds the data that the chart
// operations set; a view draws them when the drawing state becomes Drawn.
//
// Members and what this program makes of them:
//   30  number of points (64-bit: no 16-bit limit); setting it empties the points and rewinds
//   16  value of the next point (NaN for a row without a value); values past the count are dropped
//   25  label of the next point ("DD-MMM"); labels past the count are dropped
//   42  1 rewinds both point cursors to the first point, which starts a pass over the points
//   18  title
//    7  drawing state: 1 cleared (the view shows nothing), 2 drawn (the view draws the data)
//   19  style code: 6 a line; 3 money, an area around zero (green above, red below);
//       8 percentage, a line on a percent axis (values are fractions, shown x 100)
//    6  2: the value axis always includes zero and a zero baseline is drawn; kept for every
//       later chart (nothing sets it back)
//   31  number of data series (only 1 is drawn)
//    1  the series being filled, 1-based (only series 1 exists)
//   43  colour scheme (1: the program's palette; any other value falls back to it)
//    4  point size of the title font
//   24  1 shows the crosshair with the date and value under the pointer, 0 hides it
//   23  spacing of the date labels on the day axis, in points (the row count / 15 gives 15 labels)
//   44  spacing of the vertical grid lines, in points (drawn with the date labels)
//   33  lower end of the value axis, 34 its upper end; both 0 scale the axis from the data
//   50  1 hides the legend (a single series needs none)
//   45  1 draws with antialiasing
// Members never set read back as 0.
//
// Beside the members, the chart operations give the chart what this program draws around the
// designed chart: each point's date (the years on the day axis, the full date in the read-out)
// and the statistics grid's format of the charted column. Member 30 clears both.
class ChartControl : public QObject {
    Q_OBJECT
public:
    enum Member : int {
        Series = 1,
        ZeroBaseline = 6,
        DrawingState = 7,
        TitleFontSize = 4,
        NextValue = 16,
        Title = 18,
        StyleCode = 19,
        LabelSpacing = 23,
        Crosshair = 24,
        NextLabel = 25,
        PointCount = 30,
        SeriesCount = 31,
        AxisMinimum = 33,
        AxisMaximum = 34,
        RewindPoints = 42,
        ColourScheme = 43,
        GridSpacing = 44,
        Antialiasing = 45,
        HideLegend = 50,
    };
    enum DrawState : int { Cleared = 1, Drawn = 2 };
    enum Style : int { MoneyStyle = 3, LineStyle = 6, PercentStyle = 8 };

    using MemberValue = std::variant<std::int64_t, double, QString>;
    struct MemberSet {
        int member;
        MemberValue value;
        bool operator==(const MemberSet &) const = default;
    };

    explicit ChartControl(QObject *parent = nullptr);

    void setInt(int member, std::int64_t value);
    void setDouble(int member, double value);
    void setText(int member, const QString &text);

    // The value last set, converted: a text member reads 0, a number member reads "".
    std::int64_t member(int member) const;
    double memberDouble(int member) const;
    QString memberText(int member) const;
    bool isSet(int member) const { return m_members.count(member) != 0; }

    // The sets in order since the chart began (the last set of member 30), except the per-point
    // members 16 and 25 (see values() and labels()). Bounded, so a long session does not grow it.
    const std::vector<MemberSet> &log() const { return m_log; }
    void clearLog() { m_log.clear(); }

    std::int64_t pointCount() const { return static_cast<std::int64_t>(m_values.size()); }
    const std::vector<double> &values() const { return m_values; }
    const std::vector<QString> &labels() const { return m_labels; }
    QString title() const { return memberText(Title); }
    int styleCode() const { return static_cast<int>(member(StyleCode)); }
    int drawingState() const { return static_cast<int>(member(DrawingState)); }
    bool zeroBaseline() const { return member(ZeroBaseline) == 2; }

    void setDates(std::vector<QDate> dates) { m_dates = std::move(dates); }
    const std::vector<QDate> &dates() const { return m_dates; }
    void setValueFormat(core::NumberFormat format) { m_valueFormat = format; }
    std::optional<core::NumberFormat> valueFormat() const { return m_valueFormat; }

signals:
    // Member 7 was set: to 2 (the data are complete) or to 1 (the chart is cleared).
    void drawn();
    void cleared();

private:
    void record(int member, MemberValue value);
    void setCount(std::int64_t count);

    std::map<int, MemberValue> m_members;
    std::vector<MemberSet> m_log;
    std::vector<double> m_values;
    std::vector<QString> m_labels;
    std::vector<QDate> m_dates;
    std::optional<core::NumberFormat> m_valueFormat;
    std::size_t m_valueCursor = 0;
    std::size_t m_labelCursor = 0;
};

} // namespace korvane::instrument
