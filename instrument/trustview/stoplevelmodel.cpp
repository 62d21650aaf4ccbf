/*
 * Presents a trust sheet's rows as a read-only table of stop levels. setSheet keeps a pointer to
 * the sheet and builds m_entry, a lookup per row that joins the sheet's two separate lists, the
 * outcomes and the rows without levels. data and outcome go through that lookup, so a cell finds
 * its levels or its reason without a search. The sheet itself is not copied, so a changed or
 * replaced sheet needs a new setSheet call before a view reads the model again.
 */
#include "instrument/trustview/stoplevelmodel.h"

#include "core/formats.h"
#include "core/widgets/contrast.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>

namespace korvane::instrument {

StopLevelModel::StopLevelModel(QObject *parent) : QAbstractTableModel(parent) {}

void StopLevelModel::setSheet(const trust::TrustSheet *sheet, const QLocale &locale)
{
    beginResetModel();
    m_sheet = sheet;
    m_locale = locale;
    m_entry.assign(sheet ? sheet->rows.size() : 0, 0);
    if (sheet) {
        // Both lists name rows by their index in the sheet, and the sign tells them apart: the
        // first outcome is stored as 0, the first row without levels as -1, the second as -2. The
        // fill value 0 is itself a valid outcome index, so the two lists together must cover each
        // row.
        for (std::size_t i = 0; i < sheet->stops.outcomes.size(); ++i)
            m_entry[sheet->stops.outcomes[i].row] = static_cast<long long>(i);
        for (std::size_t i = 0; i < sheet->stops.without.size(); ++i)
            m_entry[sheet->stops.without[i].row] = -1 - static_cast<long long>(i);
    }
    endResetModel();
}

int StopLevelModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children, so a valid parent answers 0, as Qt asks of table models.
    return parent.isValid() ? 0 : static_cast<int>(m_entry.size());
}

int StopLevelModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCountValue;
}

// Null also answers a missing sheet and a row outside the table, so a caller may pass an unchecked
// row.
const trust::StopOutcome *StopLevelModel::outcome(int row) const
{
    if (!m_sheet || row < 0 || static_cast<std::size_t>(row) >= m_entry.size())
        return nullptr;
    const long long entry = m_entry[static_cast<std::size_t>(row)];
    return entry >= 0 ? &m_sheet->stops.outcomes[static_cast<std::size_t>(entry)] : nullptr;
}

QVariant StopLevelModel::data(const QModelIndex &index, int role) const
{
    if (!m_sheet || !index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const trust::TrustRow &r = m_sheet->rows[row];
    const trust::StopOutcome *o = outcome(index.row());
    const auto amount = [&](core::Currency c) {
        return core::formatAmount(c, m_sheet->decimals, m_locale);
    };
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case DateColumn:
            return trust::dateText(*m_sheet, row);
        case SignalColumn:
            return r.sign;
        case CloseColumn:
            return r.advisor.close
                       ? core::formatAmount(*r.advisor.close, m_sheet->decimals, m_locale)
                       : QString();
        case ProfitColumn:
            return o ? amount(o->stopProfit) : QString();
        case LossColumn:
            return o ? amount(o->stopLoss) : QString();
        case ReachedColumn:
            if (o)
                return trust::reachedText(*o, m_sheet->stops.horizon);
            // Undoes the encoding of setSheet: a stored -3 gives -1 + 3 = 2, the third entry of
            // the rows without levels.
            return QStringLiteral("no levels: ") +
                   m_sheet->stops.without[static_cast<std::size_t>(-1 - m_entry[row])].reason;
        }
    } else if (role == Qt::TextAlignmentRole) {
        if (index.column() == CloseColumn || index.column() == ProfitColumn ||
            index.column() == LossColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    } else if (role == Qt::ForegroundRole) {
        // Profit blue and loss red, in the shade that reads on the desktop's background.
        const auto readable = [](const QColor &colour) {
            return QBrush(
                core::readableOn(colour, QGuiApplication::palette().color(QPalette::Base)));
        };
        if (index.column() == ProfitColumn)
            return readable(QColor(0, 0, 255));
        if (index.column() == LossColumn)
            return readable(QColor(255, 0, 0));
        // The text takes the colour of the level that was reached, purple for both and dark red
        // for a missing-levels reason. Neither breaks out to the empty value below, which leaves
        // the view's own text colour.
        if (index.column() == ReachedColumn) {
            if (!o)
                return readable(QColor(128, 0, 0));
            switch (o->reached()) {
            case trust::StopOutcome::Reached::Profit:
                return readable(QColor(0, 0, 255));
            case trust::StopOutcome::Reached::Loss:
                return readable(QColor(255, 0, 0));
            case trust::StopOutcome::Reached::Both:
                return readable(QColor(128, 0, 128));
            case trust::StopOutcome::Reached::Neither:
                break;
            }
        }
    } else if (role == Qt::FontRole && index.column() == ReachedColumn && !o) {
        // Only these reason cells carry a font of their own; the width measurement in
        // trustview.cpp counts on them being alike.
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    return {};
}

QVariant StopLevelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const char *const names[columnCountValue] = {"Date",        "Signal",    "Close",
                                                        "Stop profit", "Stop loss", "Reached"};
    return section >= 0 && section < columnCountValue ? QString::fromLatin1(names[section])
                                                      : QVariant();
}

} // namespace korvane::instrument
