/*
 * Replaces the record set behind a window's grids, raising one signal before the old rows go and
 * another once the new ones are in place.
 */
#include "instrument/data/datasource.h"

namespace korvane::instrument {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

void DataSource::install(jet::Recordset rs)
{
    emit aboutToChangeRows();
    m_recordset = std::move(rs);
    // Set on every new record set before setSource moves to the first row, so that this move
    // already raises repositioned().
    m_recordset.setRepositionHandler([this] { emit repositioned(); });
    emit rowsChanged();
}

void DataSource::setSource(std::string queryText, std::optional<jet::ResultSet> rows)
{
    m_source = std::move(queryText);
    m_sent.add(QString::fromStdString(m_source));
    if (!rows) {
        install(jet::Recordset());
        return;
    }
    install(jet::Recordset(std::move(*rows)));
    if (m_recordset.recordCount() > 0)
        m_recordset.moveFirst();
}

void DataSource::close()
{
    emit aboutToChangeRows();
    m_recordset.close();
    m_recordset = jet::Recordset();
    emit rowsChanged();
    emit closed();
}

} // namespace korvane::instrument
