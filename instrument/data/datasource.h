#pragma once

// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "instrument/data/queryhistory.h"
#include "jet/recordset.h"
#endif

#include <QObject>
#include <QStringList>
#include <optional>
#include <string>

namespace korvane::instrument {

// A window's data control (Data1, Data2): its source query and the record set over the rows that
// the query gave. The query runs where the selection is worked out; the data control holds its
// rows for the grids, which follow it through its signals.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    const std::string &recordSource() const { return m_source; }

    // The source query and the rows it gave: the first row becomes current (and repositioned() is
    // raised) when there is one. No rows (the query could not run): the record set is closed.
    // The previous record set is gone either way.
    void setSource(std::string queryText, std::optional<jet::ResultSet> rows);
    // Closes the record set; grids over it show nothing.
    void close();

    jet::Recordset &recordset() { return m_recordset; }
    const jet::Recordset &recordset() const { return m_recordset; }
    bool isOpen() const { return m_recordset.isOpen(); }

    // The source queries given, oldest first (the recent ones).
    const QStringList &sentQueries() const { return m_sent.texts(); }

signals:
    void aboutToChangeRows();
    void rowsChanged();
    // A row has become current: after a refresh and after every move of the record set.
    void repositioned();
    void closed();

private:
    void install(jet::Recordset rs);

    std::string m_source;
    jet::Recordset m_recordset;
    QueryHistory m_sent;
};

} // namespace korvane::instrument
