#pragma once

#include "instrument/live/publishedday.h"

#include <QDate>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane::ledger {

// The ledger's name in the user's data folder.
inline constexpr char ledgerFileName[] = "ledger.sqlite";

// The ledger in a data folder (ending in '/'): folder + ledgerFileName; "" without a folder.
std::string ledgerPathIn(const std::string &dataFolder);

// The ledger cannot be opened or written: the path is no regular file, the folder cannot be
// written, the ledger was made by a newer KORVANE, a read-only ledger is damaged, a write failed.
class LedgerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one network file published: its newest date, its version and each instrument's newest
// day. Nothing else of the file goes into the ledger.
struct FileRecord {
    QDate newest;
    QString version; // VerNo, "" without one
    std::vector<instrument::live::PublishedDay> days;
};

struct RecordResult {
    bool newFile = false; // false: this file was recorded before, and nothing changed
    int daysAdded = 0;    // instrument days the ledger did not hold
    // Days the ledger held from a later file, now from this earlier one: what a network said
    // on a day is what the first file of that day said, whatever order the files come in.
    int daysReplaced = 0;
};

// The ledger: an SQLite database (WAL mode, synchronous writes) of the files recorded and, per
// instrument and day, what the earliest of them published. Each file is written in one
// transaction, so a writer killed midway leaves the ledger as it was before that file. Every
// value goes in through bound parameters.
class Ledger {
public:
    enum class Mode { ReadWrite, ReadOnly };

    // Opens the ledger at path. ReadWrite creates it (and its folder) when missing; a file there
    // that is not a ledger in good order is set aside beside it, renamed (never emptied), a new
    // ledger begun and damageReport() says so. ReadOnly returns null when there is none and
    // throws for a damaged one, leaving it where it is. Throws LedgerError when path is no
    // regular file, cannot be opened, or comes from a newer KORVANE.
    static std::unique_ptr<Ledger> open(const std::string &path, Mode mode = Mode::ReadWrite);
    ~Ledger();
    Ledger(const Ledger &) = delete;
    Ledger &operator=(const Ledger &) = delete;

    const std::string &path() const { return m_path; }
    // "The ledger PATH was damaged (WHY); it was set aside as PATH2 and a new ledger begun.", or
    // "" when the ledger opened in good order.
    const QString &damageReport() const { return m_damageReport; }
    const std::string &setAsidePath() const { return m_setAside; }

    // Records a file; recording the same file again changes nothing. Throws LedgerError when the
    // write fails (the ledger then stays as it was).
    RecordResult record(const FileRecord &file);

    // A file whose newest date is `newest` has been recorded.
    bool hasFileFor(const QDate &newest) const;
    // The days recorded for an instrument, oldest first.
    std::vector<instrument::live::PublishedDay> days(int id) const;
    std::size_t dayCount() const;
    std::size_t fileCount() const;

    // Called after each row written inside a file's transaction (tests stop the writer there).
    void setRowProbe(std::function<void()> probe) { m_rowProbe = std::move(probe); }

private:
    Ledger(std::string path, QString connection, Mode mode);

    std::string m_path;
    QString m_connection;
    Mode m_mode;
    bool m_hasTables = false; // false for an empty file opened for reading
    QString m_damageReport;
    std::string m_setAside;
    std::function<void()> m_rowProbe;
};

} // namespace korvane::ledger
