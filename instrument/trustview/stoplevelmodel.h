#pragma once

// moc cannot parse the standard library's concepts, which this pulls in.
#ifndef Q_MOC_RUN
#include "instrument/trust/trustsheet.h"
#endif

#include <QAbstractTableModel>
#include <QLocale>
#include <vector>

namespace korvane::instrument {

// The stop levels of every STAT row, newest last: date, signal, close, stop profit, stop loss
// and what the closes after it did, or why the row has no levels.
class StopLevelModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DateColumn, SignalColumn, CloseColumn, ProfitColumn, LossColumn, ReachedColumn };
    static constexpr int columnCountValue = 6;

    explicit StopLevelModel(QObject *parent = nullptr);

    // Shows sheet's rows; the sheet must outlive the model's use of it (until the next call).
    void setSheet(const trust::TrustSheet *sheet, const QLocale &locale);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The outcome of a row, or null for a row without levels.
    const trust::StopOutcome *outcome(int row) const;

private:
    const trust::TrustSheet *m_sheet = nullptr;
    QLocale m_locale;
    // Per row: the index of its outcome, or -1 - the index of its entry among the rows without
    // levels.
    std::vector<long long> m_entry;
};

} // namespace korvane::instrument
