/*
 * Presents a vector of board rows to Qt's table views: data() and headerData() answer for cells
 * and headings, taking their texts, colours and comparisons from the board's own functions. The
 * set of rows is fixed at construction, and after that sort() only rearranges it in place. A row
 * number therefore holds only until the next sort, while a row's id, returned under Qt::UserRole,
 * stays with its instrument and is what sort() uses to carry a view's selection along.
 */
#include "instrument/widgets/signalboardmodel.h"

#include "core/widgets/contrast.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

namespace korvane::instrument {

namespace {

QColor colour(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

bool isStopColumn(BoardColumn column)
{
    return column == BoardColumn::StopProfit || column == BoardColumn::StopProfitAgain ||
           column == BoardColumn::StopLoss || column == BoardColumn::StopLossAgain;
}

// Decides right alignment in data(). A numeric column not listed here falls to the default and is
// aligned left, unless it is a stop column.
bool isNumberColumn(BoardColumn column)
{
    switch (column) {
    case BoardColumn::Id:
    case BoardColumn::Close:
    case BoardColumn::DaysLate:
    case BoardColumn::SinceChange:
    case BoardColumn::Net5:
    case BoardColumn::Net20:
    case BoardColumn::Net250:
    case BoardColumn::HitRatio:
    case BoardColumn::LiveHitRatio:
    case BoardColumn::Rewritten:
        return true;
    default:
        return isStopColumn(column);
    }
}

// Groups follow the numeric value of window, so renumbering its enumerators would reorder the
// board's groups in sort().
int groupOf(const BoardRow &row)
{
    return static_cast<int>(row.window);
}

} // namespace

SignalBoardModel::SignalBoardModel(std::vector<BoardRow> rows, QLocale locale, QObject *parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)), m_locale(std::move(locale))
{
}

int SignalBoardModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SignalBoardModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : boardColumnCount;
}

QVariant SignalBoardModel::data(const QModelIndex &index, int role) const
{
    // The bounds are checked before row(), whose at() throws for a row past the end.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= boardColumnCount)
        return {};
    const BoardRow &r = row(index.row());
    const auto column = static_cast<BoardColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return boardCellText(r, column, m_locale);
    case Qt::ForegroundRole: {
        // The signal's and the lateness's colours, in the shade that reads on the desktop's
        // background, light or dark.
        const QColor base = QGuiApplication::palette().color(QPalette::Base);
        if (column == BoardColumn::Signal && r.signal)
            return QBrush(core::readableOn(colour(boardSignalColour(r)), base));
        // A lateness without a colour falls through to the empty variant, which leaves the view's
        // default text colour in place.
        if (column == BoardColumn::DaysLate)
            if (const std::optional<Rgb> c = latenessColour(r.lateness))
                return QBrush(core::readableOn(colour(*c), base));
        return {};
    }
    case Qt::FontRole:
        if ((column == BoardColumn::Signal && r.flippedSinceCompared()) ||
            (column == BoardColumn::DaysLate && r.lateness != Lateness::Current)) {
            // Only the weight is set, so Qt's styled delegate still takes family and size from the
            // view's font.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    // The first match wins: a row's problem shows in every column, ahead of a stop problem, a
    // changed signal or the definition of the live columns.
    case Qt::ToolTipRole:
        if (!r.problem.isEmpty())
            return r.problem;
        if (isStopColumn(column) && !r.stopProblem.isEmpty())
            return r.stopProblem;
        if (column == BoardColumn::Signal && r.flippedSinceCompared())
            return tr("The signal changed since the compared file");
        if (column == BoardColumn::LiveHitRatio || column == BoardColumn::Rewritten)
            return liveColumnsDefinition();
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (isNumberColumn(column) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::UserRole:
        return r.id;
    default:
        return {};
    }
}

QVariant SignalBoardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= boardColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto column = static_cast<BoardColumn>(section);
    if (role == Qt::DisplayRole) {
        // Long headings of several words take two lines, broken at the space nearest their
        // middle: most columns hold short numbers, and one-line headings would make the board
        // wider than a 1600-pixel screen.
        QString heading = boardHeading(column);
        // Example: with 14 characters and spaces at 4 and 8 the distances are |8 - 14| = 6 and |16
        // - 14| = 2, so the break falls at 8. On a tie the earlier space stays, and a heading
        // without spaces keeps one line.
        if (heading.size() > 8) {
            qsizetype best = -1;
            for (qsizetype i = heading.indexOf(QLatin1Char(' ')); i >= 0;
                 i = heading.indexOf(QLatin1Char(' '), i + 1))
                if (best < 0 ||
                    std::abs(2 * i - heading.size()) < std::abs(2 * best - heading.size()))
                    best = i;
            if (best >= 0)
                heading[best] = QLatin1Char('\n');
        }
        return heading;
    }
    if (role == Qt::ToolTipRole &&
        (column == BoardColumn::LiveHitRatio || column == BoardColumn::Rewritten))
        return liveColumnsDefinition();
    return {};
}

Qt::ItemFlags SignalBoardModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SignalBoardModel::sort(int column, Qt::SortOrder order)
{
    // A header without a sort column passes -1; returning before any signal leaves the order as it
    // is.
    if (column < 0 || column >= boardColumnCount)
        return;
    const auto by = static_cast<BoardColumn>(column);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, because selection models make their indexes persistent in
    // response to it. The ids must be noted before the rows move.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> ids;
    for (const QModelIndex &i : before)
        ids.push_back(row(i.row()).id);
    // The groups stay in window order; within a group the column decides, missing values last
    // whichever the direction, and equal values keep their toolbar order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const BoardRow &a, const BoardRow &b) {
        if (groupOf(a) != groupOf(b))
            return groupOf(a) < groupOf(b);
        const bool aMissing = boardValue(a, by).kind == BoardValue::Kind::Missing;
        const bool bMissing = boardValue(b, by).kind == BoardValue::Kind::Missing;
        // With one value missing, the row that has one goes first; order is not consulted, so
        // descending does not lift the gaps to the top.
        if (aMissing != bMissing)
            return bMissing;
        // Descending swaps the arguments instead of negating the result: equal rows must compare
        // false both ways, or stable_sort's ordering requirement breaks.
        return order == Qt::AscendingOrder ? boardLess(a, b, by) : boardLess(b, a, by);
    });
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Finds where each remembered row went, which relies on ids being unique. If id 7 moved
        // from row 0 to row 3, its index becomes row 3 in the same column.
        const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const BoardRow &r) {
            return r.id == ids[static_cast<std::size_t>(i)];
        });
        after.append(index(static_cast<int>(found - m_rows.begin()), before.at(i).column()));
    }
    // Must come before layoutChanged, since views read their persistent indexes again when that
    // signal arrives.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace korvane::instrument
