#include "tools/report/boardoutput.h"

#include "tools/report/jsontext.h"

#include <cmath>

namespace korvane::report {

using instrument::BoardColumn;
using instrument::BoardRow;
using instrument::BoardValue;

namespace {

QString jsonOf(const BoardValue &v)
{
    switch (v.kind) {
    case BoardValue::Kind::Missing:
        return QStringLiteral("null");
    case BoardValue::Kind::Number:
        return std::isfinite(v.number) ? v.text : QStringLiteral("null");
    case BoardValue::Kind::Text:
        return jsonString(v.text);
    }
    return QStringLiteral("null");
}

QString jsonDate(const QDate &date)
{
    return date.isValid() ? jsonString(date.toString(Qt::ISODate)) : QStringLiteral("null");
}

QString jsonBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString jsonSignal(const std::optional<instrument::Signal> &signal)
{
    if (!signal)
        return QStringLiteral("null");
    return jsonString(*signal == instrument::Signal::Buy ? QStringLiteral("BUY")
                                                         : QStringLiteral("SELL"));
}

QString latenessName(instrument::Lateness lateness)
{
    switch (lateness) {
    case instrument::Lateness::Current:
        return QStringLiteral("current");
    case instrument::Lateness::Late:
        return QStringLiteral("late");
    case instrument::Lateness::Stale:
        return QStringLiteral("stale");
    }
    return {};
}

} // namespace

QString boardText(const std::vector<BoardRow> &rows, const QLocale &locale)
{
    std::vector<QStringList> lines;
    lines.push_back(instrument::boardHeadings());
    for (const BoardRow &row : rows) {
        QStringList cells;
        for (int c = 0; c < instrument::boardColumnCount; ++c)
            cells.append(instrument::boardCellText(row, static_cast<BoardColumn>(c), locale));
        lines.push_back(cells);
    }
    std::vector<qsizetype> widths(instrument::boardColumnCount, 0);
    for (const QStringList &cells : lines)
        for (qsizetype c = 0; c < cells.size(); ++c)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], cells.at(c).size());
    QString out;
    for (const QStringList &cells : lines) {
        QString line;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            line += cells.at(c).leftJustified(widths[static_cast<std::size_t>(c)]);
        }
        out += line.trimmed() + QLatin1Char('\n');
    }
    // What the empty cells stand for.
    for (const BoardRow &row : rows) {
        const QString why = !row.problem.isEmpty() ? row.problem : row.stopProblem;
        if (!why.isEmpty())
            out += QStringLiteral("%1 %2: %3\n").arg(row.id).arg(row.name, why);
    }
    return out;
}

QString boardJsonLines(const std::vector<BoardRow> &rows)
{
    QString out;
    for (const BoardRow &row : rows) {
        JsonObject o;
        const auto value = [&](const char *name, BoardColumn column) {
            o.addRaw(QString::fromLatin1(name), jsonOf(instrument::boardValue(row, column)));
        };
        o.add(QStringLiteral("id"), row.id);
        value("window", BoardColumn::Window);
        o.add(QStringLiteral("name"), row.name);
        value("date", BoardColumn::Date);
        value("time", BoardColumn::Time);
        value("signal", BoardColumn::Signal);
        value("close", BoardColumn::Close);
        value("nextSignalDate", BoardColumn::NextSignal);
        value("stopProfit", BoardColumn::StopProfit);
        value("stopProfitAgain", BoardColumn::StopProfitAgain);
        value("stopLoss", BoardColumn::StopLoss);
        value("stopLossAgain", BoardColumn::StopLossAgain);
        if (row.stopProblem.isEmpty())
            o.addNull(QStringLiteral("stopProblem"));
        else
            o.add(QStringLiteral("stopProblem"), row.stopProblem);
        value("tradingDaysLate", BoardColumn::DaysLate);
        o.add(QStringLiteral("lateness"), latenessName(row.lateness));
        value("rowsSinceChange", BoardColumn::SinceChange);
        o.addRaw(QStringLiteral("signalEverChanged"), jsonBool(row.signalEverChanged));
        value("net5", BoardColumn::Net5);
        value("net20", BoardColumn::Net20);
        value("net250", BoardColumn::Net250);
        value("hitRatio", BoardColumn::HitRatio);
        o.addRaw(QStringLiteral("newTraining"), jsonBool(row.newTraining));
        if (row.newTraining && !row.newTrainDate.isEmpty())
            o.add(QStringLiteral("newTrainDate"), row.newTrainDate);
        else
            o.addNull(QStringLiteral("newTrainDate"));
        if (row.problem.isEmpty())
            o.addNull(QStringLiteral("problem"));
        else
            o.add(QStringLiteral("problem"), row.problem);
        out += o.take() + QLatin1Char('\n');
    }
    return out;
}

QString diffJsonLines(const instrument::NetworkDiff &diff)
{
    QString out;
    for (const instrument::InstrumentChange &c : diff.instruments) {
        if (!c.changed())
            continue;
        JsonObject o;
        o.add(QStringLiteral("id"), c.id);
        o.add(QStringLiteral("window"), instrument::windowName(c.window));
        o.add(QStringLiteral("name"), c.name);
        o.addRaw(QStringLiteral("oldSignal"), jsonSignal(c.oldSignal));
        o.addRaw(QStringLiteral("newSignal"), jsonSignal(c.newSignal));
        o.addRaw(QStringLiteral("flipped"), jsonBool(c.flipped()));
        o.addRaw(QStringLiteral("oldNewest"), jsonDate(c.oldNewest));
        o.addRaw(QStringLiteral("newNewest"), jsonDate(c.newNewest));
        o.add(QStringLiteral("daysAdded"), c.daysAdded);
        o.add(QStringLiteral("daysDropped"), c.daysDropped);
        o.addRaw(QStringLiteral("newlyTrained"), jsonBool(c.newlyTrained));
        o.addRaw(QStringLiteral("newTraining"), jsonBool(c.newTraining));
        if (c.newTrainDate.isEmpty())
            o.addNull(QStringLiteral("newTrainDate"));
        else
            o.add(QStringLiteral("newTrainDate"), c.newTrainDate);
        o.addRaw(QStringLiteral("adviceChanged"), jsonBool(c.adviceChanged));
        o.add(QStringLiteral("rewrittenDays"), c.rewrittenDays);
        o.addRaw(QStringLiteral("firstRewritten"), jsonDate(c.firstRewritten));
        out += o.take() + QLatin1Char('\n');
    }
    return out;
}

} // namespace korvane::report
