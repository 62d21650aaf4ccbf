#include "tools/report/reportoutput.h"

#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "jet/csv.h"
#include "tools/report/jsontext.h"

namespace korvane::report {

namespace {

using instrument::InstrumentSelection;

QString signalWord(const InstrumentSelection &s)
{
    if (!s.summary)
        return {};
    return s.summary->signal == instrument::Signal::Buy ? QStringLiteral("BUY")
                                                        : QStringLiteral("SELL");
}

// The IDname Name, or the menu caption when IDname has none.
QString displayName(const InstrumentSelection &s)
{
    if (s.name)
        return *s.name;
    const instrument::Instrument *in = instrument::instrumentById(s.id);
    return in ? in->menuCaption : QString();
}

QString csvLine(const QStringList &cells)
{
    std::vector<std::string> fields;
    fields.reserve(static_cast<std::size_t>(cells.size()));
    for (const QString &cell : cells)
        fields.push_back(cell.isEmpty() ? std::string() : jet::csvField(cell.toStdString()));
    return QString::fromStdString(jet::csvRecordText(fields)) + QLatin1Char('\n');
}

} // namespace

QString statCsv(const InstrumentSelection &s)
{
    QStringList heading;
    for (const instrument::StatGridColumn &column : instrument::statGridColumns)
        heading.append(QString::fromLatin1(column.field));
    QString out = csvLine(heading);
    for (const QStringList &row : s.statRows)
        out += csvLine(row);
    return out;
}

QString selectionText(const InstrumentSelection &s, bool withStats)
{
    QString out = QStringLiteral("%1 %2 (%3, %4 STAT rows)\n")
                      .arg(s.id)
                      .arg(displayName(s), instrument::windowName(s.window))
                      .arg(s.rows);
    if (s.summary) {
        out += QStringLiteral("Signal:      ") + s.summary->frame1Caption + QLatin1Char('\n');
        out += QStringLiteral("Advice grid: ") + s.summary->adviceGridCaption + QLatin1Char('\n');
        out += QStringLiteral("Stop frame:  ") + s.summary->stopFrameCaption + QLatin1Char('\n');
    }
    for (const QString &line : s.stopLines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    if (!s.stopProblem.isEmpty())
        out += QStringLiteral("  (") + s.stopProblem + QStringLiteral(")\n");
    out += QStringLiteral("Advice:\n");
    for (const QString &line : s.adviceLines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    if (withStats) {
        out += QStringLiteral("Statistics:\n");
        out += statCsv(s);
    }
    return out + QLatin1Char('\n');
}

QString selectionJson(const InstrumentSelection &s, bool withStats)
{
    JsonObject o;
    o.add(QStringLiteral("id"), s.id);
    if (s.name)
        o.add(QStringLiteral("name"), *s.name);
    else
        o.addNull(QStringLiteral("name"));
    o.add(QStringLiteral("window"), instrument::windowName(s.window));
    o.add(QStringLiteral("signal"), signalWord(s));
    o.add(QStringLiteral("signalCaption"), s.summary ? s.summary->frame1Caption : QString());
    o.add(QStringLiteral("adviceCaption"), s.summary ? s.summary->adviceGridCaption : QString());
    o.add(QStringLiteral("stopCaption"), s.summary ? s.summary->stopFrameCaption : QString());
    o.addRaw(QStringLiteral("stopLines"),
             jsonArray(QStringList(s.stopLines.begin(), s.stopLines.end())));
    if (!s.stopProblem.isEmpty())
        o.add(QStringLiteral("stopProblem"), s.stopProblem);
    o.addRaw(QStringLiteral("advice"), jsonArray(s.adviceLines));
    o.add(QStringLiteral("rows"), static_cast<long long>(s.rows));
    if (withStats) {
        // One buffer for the whole grid: rows of sixteen short texts, reserved up front.
        QString rows;
        rows.reserve(static_cast<qsizetype>(s.statRows.size()) * 16 * 12 + 2);
        rows += QLatin1Char('[');
        for (std::size_t r = 0; r < s.statRows.size(); ++r) {
            if (r > 0)
                rows += QLatin1Char(',');
            appendJsonArray(rows, s.statRows[r]);
        }
        rows += QLatin1Char(']');
        o.addRaw(QStringLiteral("stats"), rows);
    }
    return o.text();
}

QString noDataText(const InstrumentSelection &s)
{
    return QStringLiteral("korvane-report: %1 %2 (%3): %4")
        .arg(s.id)
        .arg(displayName(s), instrument::windowName(s.window), s.problem);
}

} // namespace korvane::report
