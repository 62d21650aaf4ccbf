#pragma once

// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "jet/recordset.h"
#endif

#include <QObject>
#include <QStringList>
#include <string>

namespace korvane::instrument {

// A window's data control (Data1, Data2, Data3): a database, a source query and the record set
// that refresh() builds from it. Grids follow it through its signals.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    void setDatabase(const jet::Database *db) { m_db = db; }
    const jet::Database *database() const { return m_db; }
    void setRecordSource(std::string queryText) { m_source = std::move(queryText); }
    const std::string &recordSource() const { return m_source; }

    // Runs the source query through the query layer; the first row becomes current (and
    // repositioned() is raised) when there is one. Throws jet::QueryError, or RecordsetError when
    // no database is set; the previous record set is gone either way.
    void refresh();
    // Closes the record set; grids over it show nothing.
    void close();

    jet::Recordset &recordset() { return m_recordset; }
    const jet::Recordset &recordset() const { return m_recordset; }
    bool isOpen() const { return m_recordset.isOpen(); }

    // The query texts refresh() has sent, oldest first: the last keptQueries of them.
    static constexpr qsizetype keptQueries = 16;
    const QStringList &sentQueries() const { return m_sent; }

signals:
    void aboutToChangeRows();
    void rowsChanged();
    // A row has become current: after a refresh and after every move of the record set.
    void repositioned();
    void closed();

private:
    void install(jet::Recordset rs);

    const jet::Database *m_db = nullptr;
    std::string m_source;
    jet::Recordset m_recordset;
    QStringList m_sent;
};

} // namespace korvane::instrument
