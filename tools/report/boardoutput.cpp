#include "tools/report/boardoutput.h"

#include "jet/csv.h"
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

QString jsonSignal(const std::optional<instrument::Signal> &signal)
{
    return signal ? jsonString(instrument::signalWord(*signal)) : QStringLiteral("null");
}

QString jsonText(const std::optional<QString> &text)
{
    return text ? jsonString(*text) : QStringLiteral("null");
}

// A value of the file as a JSON string of its machine text: a date ISO ("2024-03-11 17:26:25"),
// a text as it is.
QString jsonFileValue(const jet::Value &value)
{
    if (jet::isNull(value))
        return QStringLiteral("null");
    return jsonString(QString::fromStdString(jet::machineText(value)));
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
        o.add(QStringLiteral("lateness"), instrument::latenessName(row.lateness));
        value("rowsSinceChange", BoardColumn::SinceChange);
        o.addRaw(QStringLiteral("signalEverChanged"), jsonBool(row.signalEverChanged));
        value("net5", BoardColumn::Net5);
        value("net20", BoardColumn::Net20);
        value("net250", BoardColumn::Net250);
        value("hitRatio", BoardColumn::HitRatio);
        o.addRaw(QStringLiteral("newTraining"), jsonBool(row.newTraining));
        o.addRaw(QStringLiteral("newTrainDate"),
                 row.newTraining ? jsonFileValue(row.newTrainDate) : QStringLiteral("null"));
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
    if (diff.versionChanged()) {
        JsonObject o;
        const auto version = [](const std::optional<std::string> &v) {
            return v ? jsonString(QString::fromStdString(*v)) : QStringLiteral("null");
        };
        o.add(QStringLiteral("file"), QStringLiteral("version"));
        o.addRaw(QStringLiteral("oldVersion"), version(diff.oldVersion));
        o.addRaw(QStringLiteral("newVersion"), version(diff.newVersion));
        out += o.take() + QLatin1Char('\n');
    }
    for (const instrument::InstrumentChange &c : diff.instruments) {
        if (!c.changed())
            continue;
        JsonObject o;
        o.add(QStringLiteral("id"), c.id);
        o.add(QStringLiteral("window"), instrument::windowName(c.window));
        o.add(QStringLiteral("name"), c.name);
        o.addRaw(QStringLiteral("nameChanged"), jsonBool(c.nameChanged()));
        o.addRaw(QStringLiteral("oldName"), jsonText(c.oldName));
        o.addRaw(QStringLiteral("newName"), jsonText(c.newName));
        o.addRaw(QStringLiteral("oldSignal"), jsonSignal(c.oldSignal));
        o.addRaw(QStringLiteral("newSignal"), jsonSignal(c.newSignal));
        o.addRaw(QStringLiteral("flipped"), jsonBool(c.flipped()));
        o.addRaw(QStringLiteral("oldNewest"), jsonDate(c.oldNewest));
        o.addRaw(QStringLiteral("newNewest"), jsonDate(c.newNewest));
        o.add(QStringLiteral("daysAdded"), c.daysAdded);
        o.addRaw(QStringLiteral("firstAdded"), jsonDate(c.firstAdded));
        o.add(QStringLiteral("daysDropped"), c.daysDropped);
        o.addRaw(QStringLiteral("firstDropped"), jsonDate(c.firstDropped));
        o.addRaw(QStringLiteral("newlyTrained"), jsonBool(c.newlyTrained()));
        o.addRaw(QStringLiteral("trainingChanged"), jsonBool(c.trainingFlagChanged()));
        o.addRaw(QStringLiteral("oldNewTraining"), jsonBool(c.oldNewTraining));
        o.addRaw(QStringLiteral("newTraining"), jsonBool(c.newTraining));
        o.addRaw(QStringLiteral("trainDateChanged"), jsonBool(c.trainDateChanged()));
        o.addRaw(QStringLiteral("oldNewTrainDate"), jsonFileValue(c.oldNewTrainDate));
        o.addRaw(QStringLiteral("newTrainDate"), jsonFileValue(c.newTrainDate));
        o.addRaw(QStringLiteral("adviceChanged"), jsonBool(c.adviceChanged));
        o.add(QStringLiteral("rewrittenDays"), c.rewrittenDays);
        o.addRaw(QStringLiteral("firstRewritten"), jsonDate(c.firstRewritten));
        out += o.take() + QLatin1Char('\n');
    }
    return out;
}

} // namespace korvane::report
