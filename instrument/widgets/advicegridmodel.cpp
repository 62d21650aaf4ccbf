/*
 * Serves the first column of a data source's current rows as a one-column table, reading each cell
 * from the source when a view asks for it and keeping no copy. Changes of the rows reach the views
 * as whole-model resets, bracketed by the source's two signals.
 */
#include "instrument/widgets/advicegridmodel.h"

#include "instrument/data/statcells.h"

namespace korvane::instrument {

AdviceGridModel::AdviceGridModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source)
{
    // The signals must come as a pair around the change, since a reset that is begun has to be
    // ended before views read again.
    connect(source, &DataSource::aboutToChangeRows, this, [this] { beginResetModel(); });
    connect(source, &DataSource::rowsChanged, this, [this] { endResetModel(); });
}

int AdviceGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_source->recordset().rows().rowCount());
}

int AdviceGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant AdviceGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The column is narrow for long advice lines: the tool tip shows a line whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const jet::ResultSet &rows = m_source->recordset().rows();
    // The column count stays 1 even for a result without fields, so field 0 must not be read then.
    if (rows.columnCount() == 0)
        return QString();
    return statCellText(rows.value(index.row(), 0), core::NumberFormat::None);
}

Qt::ItemFlags AdviceGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace korvane::instrument
