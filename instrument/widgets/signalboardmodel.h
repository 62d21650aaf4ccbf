#pragma once

// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "instrument/board/signalboard.h"
#endif

#include <QAbstractTableModel>
#include <QLocale>
#include <vector>

namespace korvane::instrument {

// The Signal Board's rows as a read-only table. Sorting keeps the instruments grouped by window
// and orders each group by the column; the board's own order is that of the toolbars.
class SignalBoardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SignalBoardModel(std::vector<BoardRow> rows, QLocale locale = QLocale(),
                              QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const std::vector<BoardRow> &rows() const { return m_rows; }
    const BoardRow &row(int r) const { return m_rows.at(static_cast<std::size_t>(r)); }

private:
    std::vector<BoardRow> m_rows;
    QLocale m_locale;
};

} // namespace korvane::instrument
