/*
 * Serves a DataSource's rows to a Qt view without copying them: data() looks up the cell's
 * recordset column in m_map and formats the value on request. The map fits one set of columns, so
 * it is rebuilt between the source's two signals, which bracket a model reset. Formats and widths
 * are kept by the model itself and survive that reset.
 */
#include "instrument/widgets/statgridmodel.h"

#include "instrument/chartlogic/chartoperations.h"

namespace korvane::instrument {

StatGridModel::StatGridModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source)
{
    m_formats.fill(core::NumberFormat::None);
    m_widths.fill(statColumnWidth);
    m_map.fill(-1);
    // The reset opens while the old rows still stand and closes after the map is rebuilt, because
    // views ask for cells again once endResetModel() runs.
    connect(source, &DataSource::aboutToChangeRows, this, [this] { beginResetModel(); });
    connect(source, &DataSource::rowsChanged, this, [this] {
        resetColumns();
        endResetModel();
    });
    resetColumns();
}

void StatGridModel::resetColumns()
{
    m_map = statColumnMap(m_source->recordset().rows());
}

int StatGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_source->recordset().rows().rowCount());
}

int StatGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : statGridColumnCount;
}

QString StatGridModel::dataField(int column)
{
    return QString::fromLatin1(statGridColumns.at(column).field);
}

Qt::Alignment StatGridModel::alignment(int column)
{
    return (statGridColumns.at(column).leftAligned ? Qt::AlignLeft : Qt::AlignRight) |
           Qt::AlignVCenter;
}

QVariant StatGridModel::data(const QModelIndex &index, int role) const
{
    // checkIndex() also compares row and column with the current counts, so the unchecked m_map
    // lookup below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        // A negative entry means the recordset has no such column: the cell shows empty text.
        if (m_map[column] < 0)
            return QString();
        const jet::ResultSet &rows = m_source->recordset().rows();
        return statCellText(rows.value(index.row(), m_map[column]), m_formats[column]);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(column));
    default:
        return {};
    }
}

QVariant StatGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings count from 1. They are answered before the range test, which concerns columns
    // and would blank the later rows.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= statGridColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return dataField(section);
    if (role == Qt::ToolTipRole && columnChartStyle(dataField(section)) != 0)
        return tr("Double-click the heading to chart %1").arg(dataField(section));
    return {};
}

Qt::ItemFlags StatGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void StatGridModel::setNumberFormat(int column, core::NumberFormat format)
{
    if (m_formats.at(column) == format)
        return;
    m_formats[column] = format;
    // Without rows the last index would be row -1, which is invalid; with 3 rows the signal covers
    // rows 0 to 2.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

void StatGridModel::setNumberFormats(const StatGridFormats &formats)
{
    for (int c = 0; c < statGridColumnCount; ++c)
        setNumberFormat(c, formats[c]);
}

void StatGridModel::setColumnWidth(int column, int twips)
{
    m_widths.at(column) = twips;
    emit columnWidthChanged(column, twips);
}

} // namespace korvane::instrument
