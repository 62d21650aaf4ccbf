#pragma once

// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "instrument/data/datasource.h"
#include "instrument/data/statcells.h"
#endif

#include <QAbstractTableModel>

namespace korvane::instrument {

// The statistics grid TDBGridS1 over Data1's rows: sixteen read-only columns, each cell formatted
// when it is painted, so that a grid of any length opens at once.
class StatGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StatGridModel(DataSource *source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString dataField(int column);
    static Qt::Alignment alignment(int column);

    core::NumberFormat numberFormat(int column) const { return m_formats.at(column); }
    const StatGridFormats &numberFormats() const { return m_formats; }
    void setNumberFormat(int column, core::NumberFormat format);
    void setNumberFormats(const StatGridFormats &formats);

    // Column widths in twips; the view applies them.
    int columnWidth(int column) const { return m_widths.at(column); }
    void setColumnWidth(int column, int twips);

signals:
    void columnWidthChanged(int column, int twips);

private:
    void resetColumns();

    DataSource *m_source;
    std::array<int, statGridColumnCount> m_map{};
    StatGridFormats m_formats{};
    std::array<int, statGridColumnCount> m_widths{};
};

} // namespace korvane::instrument
