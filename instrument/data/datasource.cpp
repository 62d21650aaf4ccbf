#include "instrument/data/datasource.h"

namespace korvane::instrument {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

void DataSource::install(jet::Recordset rs)
{
    emit aboutToChangeRows();
    m_recordset = std::move(rs);
    m_recordset.setRepositionHandler([this] { emit repositioned(); });
    emit rowsChanged();
}

void DataSource::refresh()
{
    // Only the recent texts are kept: a window lives through thousands of selections.
    if (m_sent.size() >= keptQueries)
        m_sent.removeFirst();
    m_sent.append(QString::fromStdString(m_source));
    if (!m_db) {
        install(jet::Recordset());
        throw jet::RecordsetError("the data source has no database");
    }
    jet::Recordset rs;
    try {
        rs = jet::Recordset::openDynaset(*m_db, m_source);
    } catch (...) {
        install(jet::Recordset());
        throw;
    }
    install(std::move(rs));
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
