/*
 * Renders a Briefing as one HTML page with its style sheet and charts inline. Page appends to a
 * single string in document order: head, board, changes, a section for each instrument that can be
 * shown, and the notes. The parts depend on that order, as head opens elements that html closes at
 * the end. Figures link to numbered notes through ref, and names on the board link to the
 * instrument sections by shared ids. Dates inside texts made by other functions travel between
 * mark characters until markedText turns them into time elements.
 */
#include "instrument/briefing/briefinghtml.h"

#include "core/formats.h"
#include "core/machinetext.h"
#include "instrument/briefing/briefingchart.h"
#include "instrument/logic/windowtraits.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <limits>

namespace korvane::instrument::briefing {

namespace {

using trust::TrustFigure;

// The notes every figure names, in the order the page lists them.
enum class Note {
    Stops,
    Lateness,
    Compared,
    Drawdown,
    Month,
    WinRate,
    Signal,
    StopShare,
    LiveColumns,
    Live,
    Rewrite
};

// The id serves twice: ref links to it and notesSection puts it on the list item, so both take it
// from this table.
struct NoteText {
    Note note;
    const char *id;
};
// The live record's notes come last: a page without a ledger lists only the others.
constexpr std::array<NoteText, 11> notes = {{
    {Note::Stops, "note-stops"},
    {Note::Lateness, "note-lateness"},
    {Note::Compared, "note-compared"},
    {Note::Drawdown, "note-drawdown"},
    {Note::Month, "note-month"},
    {Note::WinRate, "note-winrate"},
    {Note::Signal, "note-signal"},
    {Note::StopShare, "note-stopshare"},
    {Note::LiveColumns, "note-livecolumns"},
    {Note::Live, "note-live"},
    {Note::Rewrite, "note-rewrite"},
}};

// Tells which notes notesSection leaves out without a ledger. Since they stand last in the table,
// leaving them out does not shift the numbers of the others, which ref takes from the table
// position.
bool liveNote(Note note)
{
    return note == Note::LiveColumns || note == Note::Live || note == Note::Rewrite;
}

Note noteOf(TrustFigure figure)
{
    switch (figure) {
    case TrustFigure::Drawdown:
        return Note::Drawdown;
    case TrustFigure::Month:
        return Note::Month;
    case TrustFigure::WinRate:
        return Note::WinRate;
    case TrustFigure::Signal:
        return Note::Signal;
    case TrustFigure::StopShare:
        return Note::StopShare;
    }
    // The switch has no default, so a compiler that checks switches over enumerations can point
    // out a new figure without a case. This return serves a value outside the enumerators.
    return Note::Drawdown;
}

// Returns plain text, which notesSection escapes. The wording comes from the functions that belong
// to the figures, so a changed definition reaches the page without an edit here.
QString noteDefinition(Note note)
{
    switch (note) {
    case Note::Stops:
        return boardStopDefinition();
    case Note::Lateness:
        return latenessDefinition();
    case Note::Compared:
        return comparedSignalDefinition();
    case Note::Drawdown:
        return trust::drawdownDefinition();
    case Note::Month:
        return trust::monthDefinition();
    case Note::WinRate:
        return trust::winRateDefinition();
    case Note::Signal:
        return trust::signalDefinition();
    case Note::StopShare:
        return trust::stopShareDefinition();
    case Note::LiveColumns:
        return liveColumnsDefinition();
    case Note::Live:
        return live::liveDefinition();
    case Note::Rewrite:
        return live::rewriteDefinition();
    }
    return {};
}

// Each channel is padded to two hexadecimal digits: 255, 140, 0 gives #ff8c00. Without the padding
// the last zero would be a single digit and the colour would no longer have six.
QString hex(const Rgb &c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c.red, 2, 16, QLatin1Char('0'))
        .arg(c.green, 2, 16, QLatin1Char('0'))
        .arg(c.blue, 2, 16, QLatin1Char('0'));
}

// Yields declarations only, without a selector, so that styleSheet can place the same text in the
// screen rule, the dark rule and the print rule. The line colour is not in the palette and is
// added there.
QString cssColours(const BriefingPalette &p)
{
    return QStringLiteral("--bg:%1;--fg:%2;--muted:%3;--buy:%4;--sell:%5;--late:%6;--stale:%7;")
        .arg(hex(p.background), hex(p.text), hex(p.muted), hex(p.buy), hex(p.sell), hex(p.late),
             hex(p.stale));
}

// The rules name their colours through custom properties, so a change of scheme only swaps the
// values in :root. The month cells are the exception: their text is fixed black, because the
// shades behind them are written inline and do not follow the scheme.
QString styleSheet()
{
    // At 600 pixels and below, the board's rows become two-column grids and the table head is
    // moved out of sight. Each cell then shows its heading from the data-label attribute that
    // Page::board writes, so that attribute must stay on the cells.
    static const char *const rules = R"css(
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--fg);font:15px/1.45 sans-serif}
header,main{max-width:1400px;margin:0 auto;padding:0 16px}
h1{font-size:1.6em;margin:16px 0 4px}
h2{font-size:1.3em;margin:20px 0 6px}
h3{font-size:1.05em;margin:12px 0 4px}
a{color:inherit}
.muted,.window,.axis{color:var(--muted)}
.window{font-weight:normal;font-size:.8em}
.scroll{overflow-x:auto;max-width:100%}
table{border-collapse:collapse;font-variant-numeric:tabular-nums}
caption{text-align:left;font-weight:bold;padding:4px 0}
th,td{padding:3px 8px;border-bottom:1px solid var(--line);text-align:left;vertical-align:top}
thead th{border-bottom:2px solid var(--line)}
.num,time{white-space:nowrap}
.num{text-align:right}
.group th{padding-top:10px;color:var(--muted)}
.buy{color:var(--buy);font-weight:bold}
.sell{color:var(--sell);font-weight:bold}
.flipped{text-decoration:underline}
.late{color:var(--late);font-weight:bold}
.stale{color:var(--stale);font-weight:bold}
.instrument{border-top:2px solid var(--line);margin-top:28px}
.cols{display:grid;grid-template-columns:minmax(0,1fr);gap:8px 24px}
@media (min-width:900px){.cols{grid-template-columns:minmax(0,3fr) minmax(0,2fr)}}
figure{margin:0 0 10px}
figcaption{font-weight:bold}
svg{display:block;width:100%;border:1px solid var(--line)}
svg.equity{height:170px}
svg.drawdown{height:80px}
svg .line{fill:none;stroke:var(--buy);stroke-width:1.5}
svg .zero{stroke:var(--muted);stroke-width:1;stroke-dasharray:4 3}
svg .area{fill:var(--sell);fill-opacity:.55;stroke:none}
.axis{display:flex;justify-content:space-between;gap:8px;font-size:.85em}
.months td{text-align:right;white-space:nowrap;color:#000}
.months td.total{font-weight:bold}
ul{padding-left:1.2em;margin:4px 0}
sup a{text-decoration:none;padding:0 1px}
.notes li{margin-bottom:6px}
@media (max-width:600px){
body{font-size:14px}
header,main{padding:0 10px}
table.board,table.board caption,table.board tbody,table.board tr,table.board th,table.board td{display:block}
table.board thead{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}
table.board tr{display:grid;grid-template-columns:minmax(0,1fr) minmax(0,1fr);gap:0 16px;padding:6px 0;border-bottom:1px solid var(--line)}
table.board th,table.board td.problem{grid-column:1/-1}
table.board th,table.board td{border:0;padding:1px 0}
table.board td{display:flex;justify-content:space-between;gap:12px}
table.board td::before{content:attr(data-label);color:var(--muted)}
table.board td.problem::before{content:none}
}
@media print{
@page{size:A4;margin:12mm}
body{font-size:8pt;line-height:1.3}
header,main{max-width:none;padding:0}
h2{margin:0 0 4px}
.instrument,.notes{break-before:page;border-top:0;margin-top:0}
.cols{grid-template-columns:minmax(0,1fr) minmax(0,1fr)}
.words{font-size:7.5pt}
svg.equity{height:34mm}
svg.drawdown{height:15mm}
table.board th,table.board td{padding:2px 5px}
.months{font-size:6.5pt;line-height:1.2}
.months th,.months td{padding:1px 3px}
.scroll{overflow:visible}
a{text-decoration:none}
}
)css";
    const BriefingPalette light = briefingPalette(false);
    const BriefingPalette dark = briefingPalette(true);
    // The print rules come last: paper is light whatever the screen's scheme.
    return QStringLiteral(":root{color-scheme:light dark;%1--line:#c8c8c8}\n"
                          "@media (prefers-color-scheme:dark){:root{%2--line:#4a4a4a}}\n"
                          "@media print{:root{%1--line:#c8c8c8}}")
               .arg(cssColours(light), cssColours(dark)) +
           QString::fromUtf8(rules);
}

// Dates inside texts made by other functions are marked, then turned into <time> elements once
// the text has been escaped. The marks are private-use characters no escaping touches; a file's
// text holding them can at most make another well-formed <time> element.
constexpr char16_t dateOpen = 0xE000;
constexpr char16_t dateClose = 0xE001;

// Handed to diffText and trustSummary as the way to write a date. The marks and an ISO date hold
// nothing that htmlEscaped changes, which lets markedText look for them after escaping.
QString markDate(const QDate &date)
{
    return QChar(dateOpen) + QString::fromStdString(core::machine::isoDate(date)) +
           QChar(dateClose);
}

// The attribute carries the ISO date for machines and the content the locale's short form for
// readers. An invalid date gives an empty string, so a cell for a missing date stays blank.
QString timeElement(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("<time datetime=\"%1\">%2</time>")
        .arg(QString::fromStdString(core::machine::isoDate(date)),
             htmlEscaped(core::formatShortDate(date, locale)));
}

// Escapes a text whose dates are marked and puts each date in as a <time> element.
QString markedText(const QString &text, const QLocale &locale)
{
    // Compiled once, on the first call. The pattern also takes a minus sign and years of more than
    // four digits, such as 12024-01-31.
    static const QRegularExpression mark(
        QStringLiteral("\\x{E000}(-?\\d{4,}-\\d\\d-\\d\\d)\\x{E001}"));
    // Escaping has to come first: done after the replacement, it would turn the tags of the new
    // time elements into visible text.
    const QString escaped = htmlEscaped(text);
    QString out;
    // The end of the last match in the escaped text. What lies between it and the next match is
    // copied unchanged, and the return adds the rest after the last one; without a match that is
    // the whole text.
    qsizetype from = 0;
    for (auto it = mark.globalMatch(escaped); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
        out += escaped.mid(from, m.capturedStart() - from);
        // Digits can fit the pattern without being a date, as 2024-13-40 does. They are then shown
        // as they stand, without the marks.
        out += date.isValid() ? timeElement(date, locale) : m.captured(1);
        from = m.capturedEnd();
    }
    return out + escaped.mid(from);
}

// Serves one rendering. It keeps a reference to the briefing, which must outlive it, and html
// appends to m_out without clearing it, so each page needs a new object.
class Page {
public:
    Page(const Briefing &b, const QLocale &locale) : m_b(b), m_locale(locale) {}

    QString html();

private:
    QString ref(Note note) const;
    QString time(const QDate &date) const { return timeElement(date, m_locale); }
    // The result is already escaped and goes straight into markup. Escaping it again would show an
    // ampersand in a name as "&amp;".
    QString cell(const BoardRow &row, BoardColumn column) const
    {
        return htmlEscaped(boardCellText(row, column, m_locale));
    }
    QString signalSpan(const BoardRow &row) const;
    QString daysLateText(const BoardRow &row) const;
    void head();
    void board();
    void changes();
    void instrument(const BriefingInstrument &in);
    void charts(const BriefingInstrument &in, const QString &anchor);
    void months(const BriefingInstrument &in, const QString &anchor);
    void liveRecord(const BriefingInstrument &in, const QString &anchor);
    void notesSection();

    const Briefing &m_b;
    QLocale m_locale;
    QString m_out;
};

// The number shown is the table position plus one, so Note::Drawdown at index 3 becomes a link
// reading 4. It agrees with the numbers the browser gives the ordered list because notesSection
// walks the same table in the same order. A live note may be referred to only on a page with a
// live record, or the link would have no target.
QString Page::ref(Note note) const
{
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i].note == note)
            return QStringLiteral("<sup><a href=\"#%1\" aria-label=\"note %2\">%2</a></sup>")
                .arg(QLatin1String(notes[i].id))
                .arg(i + 1);
    return {};
}

// Without a signal nothing is written, not even an empty span. The class only sets colour and
// underline; the words, including what the signal was before, come from the board's cell text.
QString Page::signalSpan(const BoardRow &row) const
{
    if (!row.signal)
        return {};
    QString cls = *row.signal == Signal::Buy ? QStringLiteral("buy") : QStringLiteral("sell");
    if (row.flippedSinceCompared())
        cls += QStringLiteral(" flipped");
    return QStringLiteral("<span class=\"%1\">%2</span>").arg(cls, cell(row, BoardColumn::Signal));
}

// Adds the lateness in words, so that it can be read without the colour: three trading days late
// reads "3 (late)". Stale data and data dated after today share the stale class, and only the word
// tells them apart.
QString Page::daysLateText(const BoardRow &row) const
{
    QString text = cell(row, BoardColumn::DaysLate);
    if (row.lateness == Lateness::Current || row.lateness == Lateness::NoData)
        return text;
    const QString cls =
        row.lateness == Lateness::Late ? QStringLiteral("late") : QStringLiteral("stale");
    return QStringLiteral("<span class=\"%1\">%2 (%3)</span>")
        .arg(cls, text, htmlEscaped(latenessName(row.lateness)));
}

// Leaves body and main open for the parts that follow; html closes them.
void Page::head()
{
    const QDate newest = m_b.newestDate();
    m_out +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, "
                       "initial-scale=1\">\n<meta name=\"color-scheme\" content=\"light "
                       "dark\">\n<title>");
    // A title can hold only text, so the date is written plainly here, while the paragraph below
    // uses a time element.
    m_out += htmlEscaped(newest.isValid() ? QStringLiteral("KORVANE briefing, data to %1")
                                                .arg(core::formatShortDate(newest, m_locale))
                                          : QStringLiteral("KORVANE briefing"));
    m_out += QStringLiteral("</title>\n<style>") + styleSheet() +
             QStringLiteral("</style>\n</head>\n<body>\n<header>\n<h1>KORVANE briefing</h1>\n<p>");
    // Both values go in through one arg call, which replaces the placeholders in a single pass.
    // With chained calls, a %2 inside the first value would be filled by the second.
    m_out += newest.isValid()
                 ? QStringLiteral("Data to %1 in %2").arg(time(newest), htmlEscaped(m_b.fileName))
                 : QStringLiteral("No data in %1").arg(htmlEscaped(m_b.fileName));
    if (!m_b.comparedWith.isEmpty())
        m_out += QStringLiteral(", compared with %1").arg(htmlEscaped(m_b.comparedWith));
    m_out += QStringLiteral(". Days late are counted to %1.</p>\n</header>\n<main>\n")
                 .arg(time(m_b.today));
}

void Page::board()
{
    // Name has to stay first: it becomes the row's heading cell, the cell loop below starts at
    // index 1, and the problem cell spans the remaining columns.
    std::vector<BoardColumn> columns = {BoardColumn::Name,
                                        BoardColumn::Date,
                                        BoardColumn::Signal,
                                        BoardColumn::Close,
                                        BoardColumn::NextSignal,
                                        BoardColumn::StopProfit,
                                        BoardColumn::StopProfitAgain,
                                        BoardColumn::StopLoss,
                                        BoardColumn::StopLossAgain,
                                        BoardColumn::DaysLate};
    if (m_b.withLiveRecord)
        columns.insert(columns.end(), {BoardColumn::LiveHitRatio, BoardColumn::Rewritten});
    // Used for headings and cells alike, so that a column's heading is aligned as its figures are.
    const auto numeric = [](BoardColumn c) {
        return c == BoardColumn::Close || c == BoardColumn::StopProfit ||
               c == BoardColumn::StopProfitAgain || c == BoardColumn::StopLoss ||
               c == BoardColumn::StopLossAgain || c == BoardColumn::DaysLate ||
               c == BoardColumn::LiveHitRatio || c == BoardColumn::Rewritten;
    };
    m_out += QStringLiteral("<section id=\"board\" aria-labelledby=\"board-title\">\n"
                            "<h2 id=\"board-title\">Signal Board</h2>\n"
                            "<div class=\"scroll\">\n<table class=\"board\">\n<caption>");
    m_out += QStringLiteral("The newest signal, close and stop levels%1 of each instrument, and "
                            "how late its data are%2")
                 .arg(ref(Note::Stops), ref(Note::Lateness));
    if (!m_b.comparedWith.isEmpty())
        m_out += QStringLiteral("; a signal that changed since %1 says what it was%2")
                     .arg(htmlEscaped(m_b.comparedWith), ref(Note::Compared));
    if (m_b.withLiveRecord)
        m_out += QStringLiteral("; the Live group judges the signals as they were published%1")
                     .arg(ref(Note::LiveColumns));
    m_out += QStringLiteral("</caption>\n<thead><tr>");
    for (BoardColumn c : columns)
        m_out += QStringLiteral("<th scope=\"col\"%1>%2</th>")
                     .arg(numeric(c) ? QStringLiteral(" class=\"num\"") : QString(),
                          htmlEscaped(boardHeading(c)));
    m_out += QStringLiteral("</tr></thead>\n");

    // Empty before the first instrument and so unequal to its window, which opens the first group.
    // The instruments must arrive grouped by window, as briefingOf lists them; otherwise a window
    // would get a second group with its own heading.
    std::optional<WindowKind> group;
    // Collected while the rows are written and shown after the table, since a list cannot stand
    // between table rows.
    QStringList why;
    for (const BriefingInstrument &in : m_b.instruments) {
        const BoardRow &row = in.board;
        if (group != row.window) {
            if (group)
                m_out += QStringLiteral("</tbody>\n");
            group = row.window;
            m_out += QStringLiteral("<tbody>\n<tr class=\"group\"><th scope=\"rowgroup\" "
                                    "colspan=\"%1\">%2</th></tr>\n")
                         .arg(columns.size())
                         .arg(cell(row, BoardColumn::Window));
        }
        const QString name = cell(row, BoardColumn::Name);
        // Only an instrument that can be shown gets a link, because html writes no section for the
        // others. The target is the letter i and the id, the same anchor that instrument builds.
        m_out +=
            QStringLiteral("<tr><th scope=\"row\">%1</th>")
                .arg(in.shown() ? QStringLiteral("<a href=\"#i%1\">%2</a>").arg(row.id).arg(name)
                                : name);
        // One cell takes the place of the figures, spanning 9 of 10 columns, or 11 of 12 with the
        // live record. Skipping the rest also keeps this row out of the list of missing stop
        // levels, as its problem is already stated.
        if (!in.shown()) {
            m_out += QStringLiteral("<td class=\"problem\" colspan=\"%1\">%2</td></tr>\n")
                         .arg(columns.size() - 1)
                         .arg(htmlEscaped(row.problem));
            continue;
        }
        for (std::size_t i = 1; i < columns.size(); ++i) {
            const BoardColumn c = columns[i];
            QString text;
            if (c == BoardColumn::Date || c == BoardColumn::NextSignal)
                text = time(c == BoardColumn::Date ? row.newestDate : row.nextSignalDate);
            else if (c == BoardColumn::Signal)
                text = signalSpan(row);
            else if (c == BoardColumn::DaysLate)
                text = daysLateText(row);
            else
                text = cell(row, c);
            m_out += QStringLiteral("<td%1 data-label=\"%2\">%3</td>")
                         .arg(numeric(c) ? QStringLiteral(" class=\"num\"") : QString(),
                              htmlEscaped(boardHeading(c)), text);
        }
        m_out += QStringLiteral("</tr>\n");
        if (!row.stopProblem.isEmpty())
            why << QStringLiteral("<li>%1: %2</li>").arg(name, htmlEscaped(row.stopProblem));
    }
    // With no instruments, no group was opened and there is none to close.
    if (group)
        m_out += QStringLiteral("</tbody>\n");
    m_out += QStringLiteral("</table>\n</div>\n");
    if (!why.isEmpty())
        m_out += QStringLiteral("<p>No stop levels:</p>\n<ul>\n") + why.join(QLatin1Char('\n')) +
                 QStringLiteral("\n</ul>\n");
    m_out += QStringLiteral("</section>\n");
}

void Page::changes()
{
    if (!m_b.diff)
        return;
    m_out += QStringLiteral("<section id=\"changes\" aria-labelledby=\"changes-title\">\n"
                            "<h2 id=\"changes-title\">Changes since %1</h2>\n<ul>\n")
                 .arg(htmlEscaped(m_b.comparedWith));
    // diffText returns lines of plain text with its dates marked by markDate. Each line becomes a
    // list item, and blank lines are dropped so that they leave no empty bullets.
    const QString text = diffText(*m_b.diff, m_locale, markDate);
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        m_out += QStringLiteral("<li>%1</li>\n").arg(markedText(line, m_locale));
    m_out += QStringLiteral("</ul>\n</section>\n");
}

void Page::charts(const BriefingInstrument &in, const QString &anchor)
{
    const trust::TrustSheet &s = in.sheet;
    const trust::EquityFigures &e = s.equity;
    const double none = std::numeric_limits<double>::quiet_NaN();
    // One slot per row of the sheet, filled with NaN where there is no equity. A gap in the data
    // therefore keeps its width on the x axis, and both charts share the same row positions.
    std::vector<double> equity(s.rows.size(), none);
    std::vector<double> drawdown(s.rows.size(), none);
    double high = 0, low = 0;
    for (std::size_t i = 0; i < e.points.size(); ++i) {
        // Two indexes are at work: points holds row numbers, while drawdown runs in step with
        // points and is read by i. Every row listed in points must have a netProfit, as it is read
        // without a check.
        const std::size_t row = e.points[i];
        const double v = *s.rows[row].netProfit;
        equity[row] = v;
        drawdown[row] = e.drawdown[i];
        // The first value starts both extremes. Starting from zero would report a highest equity
        // of 0 for a series that stays below it.
        high = i == 0 ? v : std::max(high, v);
        low = i == 0 ? v : std::min(low, v);
    }
    const QString amountHigh = trust::amountText(s, high, m_locale);
    const QString amountLow = trust::amountText(s, low, m_locale);
    QString equityLabel = QStringLiteral("Equity (NetProfit): no values");
    QString first, last;
    if (!e.points.empty()) {
        const std::size_t a = e.points.front(), z = e.points.back();
        // Plain text for an attribute: dates are written with dateText, because elements cannot
        // stand there, and svgChart does the escaping.
        equityLabel = QStringLiteral("Equity (NetProfit) from %1 on %2 to %3 on %4; highest %5, "
                                     "lowest %6")
                          .arg(trust::amountText(s, *s.rows[a].netProfit, m_locale),
                               trust::dateText(s, a, m_locale),
                               trust::amountText(s, *s.rows[z].netProfit, m_locale),
                               trust::dateText(s, z, m_locale), amountHigh, amountLow);
        first = time(s.rows[a].date);
        last = time(s.rows[z].date);
    }
    QString drawdownLabel = QStringLiteral("Drawdown: none");
    QString worstText = QStringLiteral("no drawdown");
    // worst and current are positions in e.drawdowns, not row numbers; the row of the lowest point
    // is the trough. The text under the chart negates the depth to match the downward area, so a
    // depth of 120 stands there as -120, while the label gives the depth itself.
    if (e.worst) {
        const trust::Drawdown &w = e.drawdowns[*e.worst];
        worstText = QStringLiteral("worst %1").arg(trust::amountText(s, -w.depth, m_locale));
        drawdownLabel =
            QStringLiteral("Drawdown below the highest earlier equity: worst %1, "
                           "lowest on %2; current %3")
                .arg(trust::amountText(s, w.depth, m_locale),
                     trust::dateText(s, w.trough, m_locale),
                     e.current ? trust::amountText(s, e.drawdowns[*e.current].depth, m_locale)
                               : QStringLiteral("none"));
    }
    m_out +=
        QStringLiteral("<figure>\n<figcaption id=\"%1-equity\">Equity (NetProfit)%2</figcaption>\n")
            .arg(anchor, ref(Note::Drawdown));
    // The height of 170 equals the one svg.equity has in the style sheet on screen, and 80 below
    // that of svg.drawdown. One unit of the viewBox is then one pixel high, and the chart's margin
    // keeps its size; change both places together.
    m_out += svgChart(equity, 170, ChartStyle::Line, equityLabel, QStringLiteral("equity"));
    m_out += QStringLiteral("\n<div class=\"axis\"><span>%1</span><span>highest %2, lowest "
                            "%3</span><span>%4</span></div>\n</figure>\n")
                 .arg(first, htmlEscaped(amountHigh), htmlEscaped(amountLow), last);
    m_out +=
        QStringLiteral("<figure>\n<figcaption>Drawdown%1</figcaption>\n").arg(ref(Note::Drawdown));
    m_out += svgChart(drawdown, 80, ChartStyle::Area, drawdownLabel, QStringLiteral("drawdown"));
    m_out += QStringLiteral("\n<div class=\"axis\"><span>%1</span><span>%2</span><span>%3</span>"
                            "</div>\n</figure>\n")
                 .arg(first, htmlEscaped(worstText), last);
}

void Page::months(const BriefingInstrument &in, const QString &anchor)
{
    const trust::TrustSheet &s = in.sheet;
    const trust::MonthTable &t = s.months;
    if (t.years.empty())
        return;
    // Months and yearly totals are shaded on separate scales. With months up to 50 and totals up
    // to 200, a common scale would leave the strongest month at a quarter of the range. Sizes are
    // taken without sign, so a large loss counts as much as a large gain.
    double largestMonth = 0, largestYear = 0;
    for (const auto &year : t.years) {
        for (const auto &m : year.months)
            if (m)
                largestMonth = std::max(largestMonth, std::fabs(m->toDouble()));
        largestYear = std::max(largestYear, std::fabs(year.total.toDouble()));
    }
    // The tabindex lets the keyboard reach the region, so that a table wider than the screen can
    // be scrolled without a mouse. A region that takes focus needs a name, which it gets from the
    // caption's id.
    m_out +=
        QStringLiteral("<div class=\"scroll\" role=\"region\" aria-labelledby=\"%1-months\" "
                       "tabindex=\"0\">\n<table class=\"months\">\n<caption id=\"%1-months\">"
                       "Profit per month%2, %3</caption>\n<thead><tr><th scope=\"col\">Year</th>")
            .arg(anchor, ref(Note::Month), cell(in.board, BoardColumn::Name));
    for (int m = 1; m <= 12; ++m)
        m_out += QStringLiteral("<th scope=\"col\" class=\"num\">%1</th>").arg(trust::monthName(m));
    m_out += QStringLiteral("<th scope=\"col\" class=\"num\">Total</th></tr></thead>\n<tbody>\n");
    // Serves months and totals alike; a total converts to a filled optional, so it never takes the
    // empty branch.
    const auto valueCell = [&](const std::optional<core::Currency> &value, double largest,
                               bool total) {
        // A month without a value stays blank and unshaded, which sets it apart from a month whose
        // profit was zero.
        if (!value)
            return QStringLiteral("<td></td>");
        return QStringLiteral("<td%1 style=\"background:%2\">%3</td>")
            .arg(total ? QStringLiteral(" class=\"total\"") : QString(),
                 hex(trust::monthShade(value->toDouble(), largest)),
                 htmlEscaped(trust::monthCellText(s, value, m_locale)));
    };
    for (const auto &year : t.years) {
        m_out += QStringLiteral("<tr><th scope=\"row\">%1</th>").arg(year.year);
        for (const auto &m : year.months)
            m_out += valueCell(m, largestMonth, false);
        m_out += valueCell(year.total, largestYear, true) + QStringLiteral("</tr>\n");
    }
    m_out += QStringLiteral("</tbody>\n</table>\n</div>\n");
}

void Page::liveRecord(const BriefingInstrument &in, const QString &anchor)
{
    // Set only by addLiveRecord, so without a ledger the whole part is left out, heading included.
    if (!in.live)
        return;
    const live::LiveFigures &f = *in.live;
    const int places = in.sheet.decimals;
    m_out += QStringLiteral("<h3>Live record</h3>\n<p>%1%2</p>\n")
                 .arg(htmlEscaped(live::verdictText(f, places, m_locale)), ref(Note::Live));
    // With nothing recorded the verdict stands alone, as there would be no figures to set side by
    // side.
    if (f.recorded == 0)
        return;
    m_out += QStringLiteral("<div class=\"scroll\" role=\"region\" aria-labelledby=\"%1-live\" "
                            "tabindex=\"0\">\n<table class=\"live\">\n<caption id=\"%1-live\">"
                            "Live record, %2</caption>\n<thead><tr>")
                 .arg(anchor, cell(in.board, BoardColumn::Name));
    // The first heading belongs to the column of row names and is aligned left. The rows below
    // have four cells each, so the list of headings has to match them in number and order.
    for (std::size_t i = 0; i < live::liveTableHeadings.size(); ++i)
        m_out += QStringLiteral("<th scope=\"col\"%1>%2</th>")
                     .arg(i == 0 ? QString() : QStringLiteral(" class=\"num\""),
                          QLatin1String(live::liveTableHeadings[i]));
    m_out += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (const live::LiveTableRow &row : live::liveTable(f, places, m_locale))
        m_out += QStringLiteral("<tr><th scope=\"row\">%1</th><td class=\"num\">%2</td>"
                                "<td class=\"num\">%3</td><td class=\"num\">%4</td></tr>\n")
                     .arg(htmlEscaped(row.figure), htmlEscaped(row.published),
                          htmlEscaped(row.file), htmlEscaped(row.difference));
    m_out += QStringLiteral("</tbody>\n</table>\n</div>\n");
    // These days are only counted here, while the changed signals below are listed one by one.
    if (!f.missing.empty())
        m_out += QStringLiteral("<p>Recorded days the file no longer holds: %1</p>\n")
                     .arg(m_locale.toString(static_cast<qulonglong>(f.missing.size())));
    if (!f.rewrites.empty()) {
        m_out += QStringLiteral("<p>Signals changed later%1:</p>\n<ul>\n").arg(ref(Note::Rewrite));
        for (const QString &line : live::rewriteLines(f, m_locale))
            m_out += QStringLiteral("<li>%1</li>\n").arg(htmlEscaped(line));
        m_out += QStringLiteral("</ul>\n");
    }
}

void Page::instrument(const BriefingInstrument &in)
{
    const BoardRow &row = in.board;
    const trust::TrustSheet &s = in.sheet;
    // The stem of the section's ids: instrument 7 gives i7, which the board links to, and i7-name,
    // i7-equity, i7-months and i7-live. The id keeps them apart from those of other instruments on
    // the page.
    const QString anchor = QStringLiteral("i%1").arg(row.id);
    m_out += QStringLiteral("<section class=\"instrument\" id=\"%1\" aria-labelledby=\"%1-name\">\n"
                            "<h2 id=\"%1-name\">%2 <span class=\"window\">%3</span></h2>\n")
                 .arg(anchor, cell(row, BoardColumn::Name), cell(row, BoardColumn::Window));
    if (!s.rows.empty())
        m_out += QStringLiteral("<p class=\"muted\">%1 days from %2 to %3.</p>\n")
                     .arg(m_locale.toString(static_cast<qlonglong>(s.rows.size())),
                          time(s.rows.front().date), time(s.rows.back().date));

    m_out += QStringLiteral("<p>Newest day %1: %2 at %3; next signal %4. ")
                 .arg(time(row.newestDate), signalSpan(row), cell(row, BoardColumn::Close),
                      time(row.nextSignalDate));
    // Index 0 is the stop profit and 2 the stop loss. Both are needed for the sentence with
    // levels; the two again levels are not tested, and a missing one would come out as an empty
    // text.
    if (row.stops[0] && row.stops[2])
        m_out += QStringLiteral("Stop profit %1, again %2; stop loss %3, again %4.%5")
                     .arg(cell(row, BoardColumn::StopProfit),
                          cell(row, BoardColumn::StopProfitAgain), cell(row, BoardColumn::StopLoss),
                          cell(row, BoardColumn::StopLossAgain), ref(Note::Stops));
    else
        m_out += QStringLiteral("No stop levels: %1%2")
                     .arg(htmlEscaped(row.stopProblem.isEmpty()
                                          ? QStringLiteral("they cannot be worked out")
                                          : row.stopProblem),
                          ref(Note::Stops));
    m_out += QStringLiteral("</p>\n");
    if (row.newTraining)
        m_out +=
            QStringLiteral("<p>New training: %1.</p>\n").arg(cell(row, BoardColumn::NewTraining));

    m_out += QStringLiteral("<div class=\"cols\">\n<div>\n");
    charts(in, anchor);
    m_out +=
        QStringLiteral("</div>\n<div class=\"words\">\n<h3>Can it still be trusted?</h3>\n<ul>\n");
    // The summary marks its dates with markDate, so its lines have to go through markedText;
    // htmlEscaped alone would leave the mark characters in the page. Each line's figure picks the
    // note it links to.
    for (const trust::TrustSummaryLine &line : trust::trustSummary(s, m_locale, markDate)) {
        // The days without levels are counted in the stop-level line; a long file can have many.
        if (line.dayWithoutLevels)
            continue;
        m_out += QStringLiteral("<li>%1%2</li>\n")
                     .arg(markedText(line.text, m_locale), ref(noteOf(line.figure)));
    }
    m_out += QStringLiteral("</ul>\n");
    liveRecord(in, anchor);
    if (!in.advice.isEmpty()) {
        m_out += QStringLiteral("<h3>Advice</h3>\n<ul>\n");
        for (const QString &line : in.advice)
            m_out += QStringLiteral("<li>%1</li>\n").arg(htmlEscaped(line));
        m_out += QStringLiteral("</ul>\n");
    }
    // Closes the column of words and the grid, so that the month table after it gets the full
    // width of the page.
    m_out += QStringLiteral("</div>\n</div>\n");
    months(in, anchor);
    m_out += QStringLiteral("</section>\n");
}

// Lists the definitions whether or not a figure on this page refers to them: the one on compared
// signals appears without an older file too. Only the live notes depend on the briefing, since
// leaving out one from the middle would shift the numbers ref gives.
void Page::notesSection()
{
    m_out += QStringLiteral("<section class=\"notes\" aria-labelledby=\"notes-title\">\n"
                            "<h2 id=\"notes-title\">How the figures are worked out</h2>\n<ol>\n");
    for (const NoteText &n : notes)
        if (m_b.withLiveRecord || !liveNote(n.note))
            m_out += QStringLiteral("<li id=\"%1\">%2</li>\n")
                         .arg(QLatin1String(n.id), htmlEscaped(noteDefinition(n.note)));
    m_out += QStringLiteral("</ol>\n</section>\n");
}

QString Page::html()
{
    head();
    board();
    changes();
    // An instrument with a problem has its row on the board and no section of its own, which is
    // why the board gives it no link.
    for (const BriefingInstrument &in : m_b.instruments)
        if (in.shown())
            instrument(in);
    notesSection();
    m_out += QStringLiteral("</main>\n</body>\n</html>\n");
    return m_out;
}

// Decides which code points may stand in the page. The private-use marks around dates pass, which
// markedText relies on, as it searches after escaping.
bool allowedInHtml(char32_t c)
{
    if (c == U'\t' || c == U'\n' || c == U'\r')
        return true;
    // Control characters, among them the null character, DEL and the range from 0x80 to 0x9F. The
    // three kept above are ordinary white space.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return false;
    // The mask looks at the low 16 bits and ignores the last one, so it catches the final two code
    // points of every plane: 0x1FFFE and 0x1FFFF both give 0xFFFE.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return false; // noncharacters
    return true;
}

} // namespace

// Works through the text once, so an ampersand it writes itself is not escaped again. Both kinds
// of quote are replaced as well, which lets the result stand in a quoted attribute as well as
// between tags.
QString htmlEscaped(const QString &text)
{
    QString out;
    // Room for some entities, to save reallocations; a text that needs more still grows the
    // string.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        // A character beyond 16 bits takes two units. The pair is judged as one code point and
        // copied or replaced as a whole, and the extra step of i keeps its second half from being
        // seen as a stray surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (allowedInHtml(code))
                out += QStringView(text).mid(i, 2);
            else
                out += QChar(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        // Half a pair on its own is not a character and has no valid form in UTF-8, in which the
        // page is written, so the replacement character takes its place.
        if (c.isSurrogate() || !allowedInHtml(code)) {
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        switch (code) {
        case U'&':
            out += QStringLiteral("&amp;");
            break;
        case U'<':
            out += QStringLiteral("&lt;");
            break;
        case U'>':
            out += QStringLiteral("&gt;");
            break;
        case U'"':
            out += QStringLiteral("&quot;");
            break;
        case U'\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The colours are given by position, so both lists must keep the order of the palette's members; a
// swap would still compile and only show as wrong colours.
BriefingPalette briefingPalette(bool dark)
{
    // The design's colours (blue BUY, red SELL, orange late, red stale) at the shade
    // core::readableOn gives on each background; the tests hold them to it.
    if (dark)
        return {{18, 18, 18}, {230, 230, 230}, {170, 170, 170}, {115, 115, 255},
                {255, 0, 0},  {255, 140, 0},   {255, 0, 0}};
    return {{255, 255, 255}, {26, 26, 26}, {85, 85, 85}, {0, 0, 255},
            {230, 0, 0},     {179, 98, 0}, {230, 0, 0}};
}

QString briefingHtml(const Briefing &briefing, const QLocale &locale)
{
    // The temporary Page lives until the end of this statement, and so does its reference to the
    // briefing. Each call starts with an empty output.
    return Page(briefing, locale).html();
}

} // namespace korvane::instrument::briefing
