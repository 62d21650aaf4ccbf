/*
 * Writes the Signal Board as aligned text or JSON lines, and the comparison of two network files
 * as JSON lines. The text form needs two passes, since a column's width is known only once all its
 * cells are made. The JSON forms build one object per line with JsonObject; small helpers first
 * turn optional or typed values into JSON, with null for what is missing. Members are written
 * unconditionally, so the lines of one kind share the same names in the same order.
 */
#include "tools/report/boardoutput.h"

#include "jet/csv.h"
#include "tools/report/jsontext.h"

#include <cmath>

namespace korvane::report {

using instrument::BoardColumn;
using instrument::BoardRow;
using instrument::BoardValue;

namespace {

// A number goes out as its ready-made text, unquoted, so that text must itself be a valid JSON
// number. JSON has no form for NaN or infinity, which become null.
std::string jsonOf(const BoardValue &v)
{
    switch (v.kind) {
    case BoardValue::Kind::Missing:
        return "null";
    case BoardValue::Kind::Number:
        return std::isfinite(v.number) ? v.text.toStdString() : std::string("null");
    case BoardValue::Kind::Text:
        return jsonString(v.text);
    }
    // Reached only by a kind outside the enumeration.
    return "null";
}

std::string jsonSignal(const std::optional<instrument::Signal> &signal)
{
    return signal ? jsonString(instrument::signalWord(*signal)) : std::string("null");
}

std::string jsonText(const std::optional<QString> &text)
{
    return text ? jsonString(*text) : std::string("null");
}

// A value of the file as a JSON string of its machine text: a date ISO ("2024-03-11 17:26:25"),
// a text as it is.
std::string jsonFileValue(const jet::Value &value)
{
    // Tested first so that a null of the file becomes JSON null and not a quoted string.
    if (jet::isNull(value))
        return "null";
    return jsonString(jet::machineText(value));
}

} // namespace

QString boardText(const std::vector<BoardRow> &rows, const QLocale &locale)
{
    std::vector<QStringList> lines;
    // The headings are the first line, so they count towards the widths like any row.
    lines.push_back(instrument::boardHeadings());
    for (const BoardRow &row : rows) {
        QStringList cells;
        for (int c = 0; c < instrument::boardColumnCount; ++c)
            cells.append(instrument::boardCellText(row, static_cast<BoardColumn>(c), locale));
        lines.push_back(cells);
    }
    // Each column is as wide as its longest cell, counted in QString units as leftJustified counts
    // them. With cells of 2 and 5 units the width is 5, and the shorter one gets 3 blanks before
    // the two-blank gap. The vector is indexed by cell position, so no line may hold more than
    // boardColumnCount cells.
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
        // At most one line per row: the row's own problem goes before that of its stops.
        const QString why = !row.problem.isEmpty() ? row.problem : row.stopProblem;
        // Name and reason go in with a single arg call, so a "%3" inside the name is not taken for
        // a place marker.
        if (!why.isEmpty())
            out += QStringLiteral("%1 %2: %3\n").arg(row.id).arg(row.name, why);
    }
    return out;
}

std::string boardJsonLines(const std::vector<BoardRow> &rows)
{
    std::string out;
    for (const BoardRow &row : rows) {
        JsonObject o;
        // Adds a board column under a JSON name. It uses addRaw because jsonOf already returns
        // finished JSON; add would quote it a second time.
        const auto value = [&](const char *name, BoardColumn column) {
            o.addRaw(name, jsonOf(instrument::boardValue(row, column)));
        };
        o.add("id", row.id);
        value("window", BoardColumn::Window);
        o.add("name", row.name);
        value("date", BoardColumn::Date);
        value("time", BoardColumn::Time);
        value("signal", BoardColumn::Signal);
        value("close", BoardColumn::Close);
        value("nextSignalDate", BoardColumn::NextSignal);
        value("stopProfit", BoardColumn::StopProfit);
        value("stopProfitAgain", BoardColumn::StopProfitAgain);
        value("stopLoss", BoardColumn::StopLoss);
        value("stopLossAgain", BoardColumn::StopLossAgain);
        // No problem is written as null rather than as an empty string.
        if (row.stopProblem.isEmpty())
            o.addNull("stopProblem");
        else
            o.add("stopProblem", row.stopProblem);
        value("tradingDaysLate", BoardColumn::DaysLate);
        o.add("lateness", instrument::latenessName(row.lateness));
        value("rowsSinceChange", BoardColumn::SinceChange);
        o.addRaw("signalEverChanged", jsonBool(row.signalEverChanged));
        value("net5", BoardColumn::Net5);
        value("net20", BoardColumn::Net20);
        value("net250", BoardColumn::Net250);
        value("hitRatio", BoardColumn::HitRatio);
        o.addRaw("newTraining", jsonBool(row.newTraining));
        // The date is given only while newTraining is true; otherwise it is null, even if the row
        // holds one.
        o.addRaw("newTrainDate",
                 row.newTraining ? jsonFileValue(row.newTrainDate) : std::string("null"));
        if (row.problem.isEmpty())
            o.addNull("problem");
        else
            o.add("problem", row.problem);
        out += o.take();
        out += '\n';
    }
    return out;
}

// Puts the version line, if there is one, before the instruments. It has a "file" member and no
// "id", which tells it apart from the others. With the same version and no changed instrument the
// result is an empty string.
std::string diffJsonLines(const instrument::NetworkDiff &diff)
{
    std::string out;
    if (diff.versionChanged()) {
        JsonObject o;
        const auto version = [](const std::optional<std::string> &v) {
            return v ? jsonString(*v) : std::string("null");
        };
        // The string_view is spelled out because a bare literal could convert to either overload
        // of jsonString, QString or string_view.
        o.addRaw("file", jsonString(std::string_view("version")));
        o.addRaw("oldVersion", version(diff.oldVersion));
        o.addRaw("newVersion", version(diff.newVersion));
        out += o.take();
        out += '\n';
    }
    for (const instrument::InstrumentChange &c : diff.instruments) {
        // Unchanged instruments get no line, so a reader must take a missing id as "no change".
        if (!c.changed())
            continue;
        JsonObject o;
        o.add("id", c.id);
        o.add("window", instrument::windowName(c.window));
        o.add("name", c.name);
        // The flags that compare old and new come from the change's own methods, so a reader need
        // not derive them from the pairs written beside them.
        o.addRaw("nameChanged", jsonBool(c.nameChanged()));
        o.addRaw("oldName", jsonText(c.oldName));
        o.addRaw("newName", jsonText(c.newName));
        o.addRaw("oldSignal", jsonSignal(c.oldSignal));
        o.addRaw("newSignal", jsonSignal(c.newSignal));
        o.addRaw("flipped", jsonBool(c.flipped()));
        o.addRaw("oldNewest", jsonDate(c.oldNewest));
        // An invalid date, on either side, comes out as null.
        o.addRaw("newNewest", jsonDate(c.newNewest));
        o.add("daysAdded", c.daysAdded);
        o.addRaw("firstAdded", jsonDate(c.firstAdded));
        o.add("daysDropped", c.daysDropped);
        o.addRaw("firstDropped", jsonDate(c.firstDropped));
        o.addRaw("newlyTrained", jsonBool(c.newlyTrained()));
        o.addRaw("trainingChanged", jsonBool(c.trainingFlagChanged()));
        o.addRaw("oldNewTraining", jsonBool(c.oldNewTraining));
        o.addRaw("newTraining", jsonBool(c.newTraining));
        o.addRaw("trainDateChanged", jsonBool(c.trainDateChanged()));
        // Unlike in the board's lines, both training dates are written whatever the training flags
        // say.
        o.addRaw("oldNewTrainDate", jsonFileValue(c.oldNewTrainDate));
        o.addRaw("newTrainDate", jsonFileValue(c.newTrainDate));
        o.addRaw("adviceChanged", jsonBool(c.adviceChanged));
        o.add("rewrittenDays", c.rewrittenDays);
        o.addRaw("firstRewritten", jsonDate(c.firstRewritten));
        out += o.take();
        out += '\n';
    }
    return out;
}

} // namespace korvane::report
