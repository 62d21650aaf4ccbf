#pragma once

// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "instrument/data/datasource.h"
#endif

#include <QAbstractTableModel>

namespace korvane::instrument {

// The advice grid TDBGridS2 over Data2's rows: the one field of the advice query, read-only.
class AdviceGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AdviceGridModel(DataSource *source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    DataSource *m_source;
};

} // namespace korvane::instrument
