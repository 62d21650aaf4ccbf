/*
 * Keeps an SQLite record of published files and, for an instrument and day, the values from the
 * file with the earliest newest date. Ledger::open() checks the path and connect() checks the
 * database; a Damage thrown there makes a read-write open rename the file and begin again, while a
 * read-only open reports it. record() writes one file per transaction and knows a repeat by its
 * digest. The queries find the Qt connection by the name in m_connection, and while m_hasTables is
 * false they answer with nothing instead of touching the database.
 */
#include "ledger/ledger.h"

#include "core/filereplace.h"
#include "core/machinetext.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::ledger {

using instrument::Signal;
using instrument::live::PublishedDay;

namespace {

// The schema's last statement writes this number as a literal, so the two must change together.
constexpr int schemaVersion = 1;

// What a new ledger holds. A day is keyed by instrument and date; its file is the earliest
// recorded that published it.
const char *const schema[] = {
    "CREATE TABLE files("
    " file INTEGER PRIMARY KEY,"
    " newest TEXT NOT NULL,"
    " version TEXT NOT NULL,"
    " digest BLOB NOT NULL UNIQUE)",
    "CREATE INDEX files_newest ON files(newest)",
    "CREATE TABLE published("
    " id INTEGER NOT NULL,"
    " day TEXT NOT NULL,"
    " file INTEGER NOT NULL REFERENCES files(file),"
    " signal TEXT,"
    " close REAL,"
    " next_day TEXT,"
    " stop_profit INTEGER,"
    " profit_again INTEGER,"
    " stop_loss INTEGER,"
    " loss_again INTEGER,"
    " advice BLOB NOT NULL,"
    " PRIMARY KEY(id, day)) WITHOUT ROWID",
    "PRAGMA user_version = 1",
};

// days() reads these by position, 0 to 10, with the four stops at 4 to 7. A change of order here
// needs the same change there.
const char dayColumns[] = "p.day, p.signal, p.close, p.next_day, p.stop_profit, p.profit_again, "
                          "p.stop_loss, p.loss_again, p.advice, f.newest, f.version";

// The file is not a ledger in good order: it is set aside, never emptied.
class Damage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Qt keeps connections in one table by name, and adding a name again replaces the earlier
// connection. The atomic counter keeps ledgers opened from several threads apart.
QString nextConnectionName()
{
    static std::atomic<int> count{0};
    return QStringLiteral("korvane-ledger-%1").arg(++count);
}

std::string text(const QString &s)
{
    return s.toStdString();
}

// Prefers SQLite's own message and falls back to Qt's text when the driver gave none.
QString sqlText(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// The ISO form sorts as text in date order, which record() relies on to compare files and days()
// to order rows. An invalid date gives a null string.
QString isoDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(isoDate(date)) : QVariant();
}

// Amounts are stored as their raw integer, so amountFrom() gets the same value back without
// rounding. No amount becomes NULL, which stays distinct from zero.
QVariant amountValue(const std::optional<core::Currency> &amount)
{
    return amount ? QVariant(static_cast<qlonglong>(amount->raw())) : QVariant();
}

QDate dateFrom(const QVariant &value)
{
    return value.isNull() ? QDate() : QDate::fromString(value.toString(), Qt::ISODate);
}

std::optional<core::Currency> amountFrom(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return core::Currency::fromRaw(value.toLongLong());
}

// The file's record in one canonical form: its digest tells the same file recorded again.
QByteArray fileDigest(const FileRecord &file)
{
    std::string bytes;
    // The separator after a value keeps neighbours apart: "1" then "23" must not hash like "12"
    // then "3".
    const auto field = [&bytes](const std::string &value) {
        bytes += value;
        bytes += '\x1f';
    };
    field(core::machine::isoDate(file.newest));
    field(file.version.toStdString());
    // Days are hashed in the order given, so the same days in another order count as a different
    // file.
    for (const PublishedDay &d : file.days) {
        bytes += '\x1e';
        field(std::to_string(d.id));
        field(core::machine::isoDate(d.date));
        field(instrument::signalWord(d.signal).toStdString());
        std::string close;
        if (d.close)
            core::machine::appendShortest(close, *d.close);
        // Written even when there is no close, so that the later fields keep their places.
        field(close);
        field(core::machine::isoDate(d.nextSignalDate));
        for (const auto &stop : d.stops)
            field(stop ? std::to_string(stop->raw()) : std::string());
        field(d.adviceDigest.toHex().toStdString());
    }
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256);
}

// lstat does not follow links, so a dangling link also counts as an existing name and is not
// overwritten by a rename.
bool exists(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A rename survives a power cut only once its folder is synced. This is best effort: failures are
// ignored, as the renames themselves have already succeeded.
void syncFolder(const std::string &path)
{
    const std::string folder =
        QFileInfo(QFile::decodeName(path.c_str())).absolutePath().toStdString();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames a damaged ledger, with the write-ahead log and index that belong to it, to
// PATH.damaged-YYYYMMDD-HHMMSS beside it; returns the new path. A log left behind would be
// replayed into the new ledger, so failing to move it fails the whole.
std::string setAside(const std::string &path)
{
    const std::string stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::string target = path + ".damaged-" + stamp;
    // A second ledger set aside within the same second gets "-2", the next "-3". The -wal name is
    // tested too, because rename would silently replace a log kept from before.
    for (int n = 2; exists(target) || exists(target + "-wal"); ++n)
        target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    const auto move = [](const std::string &from, const std::string &to) {
        if (std::rename(from.c_str(), to.c_str()) != 0)
            throw LedgerError("The ledger " + from + " is damaged and cannot be set aside as " +
                              to + ": " + std::strerror(errno));
    };
    move(path, target);
    // SQLite finds these files by the database's name plus the suffix, so they must take the new
    // name to stay usable with it. The log may hold commits that the main file lacks.
    for (const char *companion : {"-wal", "-shm"})
        if (exists(path + companion))
            move(path + companion, target + companion);
    syncFolder(path);
    return target;
}

} // namespace

std::string ledgerPathIn(const std::string &dataFolder)
{
    if (dataFolder.empty())
        return {};
    // "data" and "data/" both give "data/ledger.sqlite".
    return dataFolder + (dataFolder.back() == '/' ? "" : "/") + ledgerFileName;
}

// Opens nothing; connect() adds the connection under this name afterwards.
Ledger::Ledger(std::string path, QString connection, Mode mode)
    : m_path(std::move(path)), m_connection(std::move(connection)), m_mode(mode)
{
}

Ledger::~Ledger()
{
    {
        // The handle must be gone before removeDatabase(), which expects no user of the connection
        // to remain; hence the inner block. Passing false keeps the lookup from opening a
        // connection that was closed.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

namespace {

// Opens the connection and checks that the file is a ledger in good order, making a new file one.
// Throws Damage for a file that is not, LedgerError for what is no damage.
bool connect(const QString &connection, const std::string &path, Ledger::Mode mode)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isValid())
        throw LedgerError("the ledger needs Qt's SQLite driver (Debian's libqt6sql6-sqlite)");
    db.setDatabaseName(QFile::decodeName(path.c_str()));
    // A statement that meets another process's lock waits up to 5000 ms before it fails.
    db.setConnectOptions(mode == Ledger::Mode::ReadOnly
                             ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                             : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw LedgerError("The ledger " + path +
                          " cannot be opened: " + text(db.lastError().text()));

    // SQLite can open a file without reading it, so one that is no database at all first shows
    // itself here.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        throw Damage(text(sqlText(q)));
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    // A sound database answers with the single row "ok"; otherwise the first three problems go
    // into the message.
    if (problems != QStringList{QStringLiteral("ok")})
        throw Damage(text(problems.mid(0, 3).join(QStringLiteral("; "))));
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        throw Damage(text(sqlText(q)));
    const int version = q.value(0).toInt();
    // A LedgerError and not a Damage, so that open() leaves a newer ledger where it is.
    if (version > schemaVersion)
        throw LedgerError("The ledger " + path + " was made by a newer KORVANE (version " +
                          std::to_string(version) + ")");

    bool tables = version != 0;
    // Zero is SQLite's default for a database that never set a version. With no tables it is new
    // or empty; with tables it belongs to something else.
    if (version == 0) {
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
            throw Damage(text(sqlText(q)));
        if (q.value(0).toLongLong() > 0)
            throw Damage("it holds tables of another kind");
    } else {
        // LIMIT 0 makes SQLite resolve the table and column names without reading a row.
        for (const char *check :
             {"SELECT file, newest, version, digest FROM files LIMIT 0",
              "SELECT p.id, p.file, p.day, p.signal, p.close, p.next_day, p.stop_profit, "
              "p.profit_again, p.stop_loss, p.loss_again, p.advice FROM published p LIMIT 0"})
            if (!q.exec(QLatin1String(check)))
                throw Damage("it lacks the ledger's tables (" + text(sqlText(q)) + ")");
    }
    // The statements below write to the file, so a read-only connection stops here.
    if (mode == Ledger::Mode::ReadOnly)
        return tables;

    // The write-ahead log keeps readers going while a file is recorded, and a commit is on disk
    // when it returns.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
        throw LedgerError("The ledger " + path + " cannot be written: " + text(sqlText(q)));
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw LedgerError("The ledger " + path + " cannot use a write-ahead log");
    // Unlike WAL mode, this setting is not stored in the file, so it is made again on each
    // read-write open.
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        throw LedgerError("The ledger " + path + " cannot be written: " + text(sqlText(q)));
    if (!tables) {
        // The tables and the version number appear together. A maker stopped midway leaves version
        // 0 and no tables, which the next open treats as new.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw LedgerError("The ledger " + path + " cannot be written: " + text(sqlText(q)));
        for (const char *statement : schema)
            if (!q.exec(QLatin1String(statement))) {
                // Taken before the ROLLBACK, which runs on the same query and would replace its
                // error.
                const std::string why = text(sqlText(q));
                q.exec(QStringLiteral("ROLLBACK"));
                throw LedgerError("The ledger " + path + " cannot be made: " + why);
            }
        if (!q.exec(QStringLiteral("COMMIT")))
            throw LedgerError("The ledger " + path + " cannot be made: " + text(sqlText(q)));
    }
    return true;
}

} // namespace

std::unique_ptr<Ledger> Ledger::open(const std::string &path, Mode mode)
{
    struct stat st {};
    // lstat sees the link itself, so a symbolic link is refused as no regular file even when it
    // points to a ledger.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw LedgerError(core::notRegularFileText(path));
    } else if (errno != ENOENT) {
        // Only ENOENT means that there is no ledger yet; a path that cannot be examined must not
        // be taken for a missing one.
        throw LedgerError("The ledger " + path + " cannot be opened: " + std::strerror(errno));
    } else if (mode == Mode::ReadOnly) {
        return nullptr;
    } else {
        const QString folder = QFileInfo(QFile::decodeName(path.c_str())).absolutePath();
        if (!QDir().mkpath(folder))
            throw LedgerError("The folder " + folder.toStdString() + " cannot be made");
    }

    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Ledger> ledger(new Ledger(path, nextConnectionName(), mode));
    try {
        ledger->m_hasTables = connect(ledger->m_connection, path, mode);
        return ledger;
    } catch (const Damage &damage) {
        if (mode == Mode::ReadOnly)
            throw LedgerError("The ledger " + path + " is damaged: " + damage.what());
        // Closes the connection before the rename, so that SQLite no longer holds the files being
        // moved.
        ledger.reset();
        const std::string aside = setAside(path);
        std::unique_ptr<Ledger> fresh(new Ledger(path, nextConnectionName(), mode));
        try {
            fresh->m_hasTables = connect(fresh->m_connection, path, mode);
        } catch (const Damage &again) {
            // Damage in the new file ends the attempt instead of setting aside again, so open()
            // cannot loop.
            throw LedgerError("The ledger " + path + " cannot be begun again: " + again.what());
        }
        fresh->m_setAside = aside;
        // The three texts go in with one arg() call, so a percent sign in a path is not taken for
        // a place marker.
        fresh->m_damageReport =
            QStringLiteral("The ledger %1 was damaged (%2); it was set aside as %3 and a new "
                           "ledger begun.")
                .arg(QFile::decodeName(path.c_str()), QString::fromStdString(damage.what()),
                     QFile::decodeName(aside.c_str()));
        return fresh;
    }
}

RecordResult Ledger::record(const FileRecord &file)
{
    if (m_mode == Mode::ReadOnly)
        throw LedgerError("The ledger " + m_path + " is open for reading only");
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    const auto fail = [this](const QSqlQuery &query) {
        return LedgerError("The ledger " + m_path + " cannot be written: " + text(sqlText(query)));
    };
    const auto prepare = [&](QSqlQuery &query, const char *sql) {
        if (!query.prepare(QLatin1String(sql)))
            throw fail(query);
    };
    const auto exec = [&](QSqlQuery &query) {
        if (!query.exec())
            throw fail(query);
    };

    // Hashing comes before the transaction to keep the write lock short.
    const QByteArray digest = fileDigest(file);
    // IMMEDIATE: the write lock is taken (or waited for) at once, not when the first row is
    // written, so two writers never deadlock.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw fail(q);
    RecordResult result;
    try {
        // The look-up runs under the write lock, so no other writer can record the same file
        // between it and the insert.
        prepare(q, "SELECT file FROM files WHERE digest = ?");
        q.addBindValue(digest);
        exec(q);
        if (q.next()) {
            // Ends the SELECT before its transaction is rolled back. The result still has its
            // defaults: not new, no days.
            q.finish();
            q.exec(QStringLiteral("ROLLBACK"));
            return result;
        }
        result.newFile = true;
        prepare(q, "INSERT INTO files(newest, version, digest) VALUES(?, ?, ?)");
        // An invalid newest date binds as NULL, which the column refuses, so such a file fails as
        // a whole.
        q.addBindValue(isoDate(file.newest));
        // A file without a version is kept with the empty text (a null QString binds as NULL).
        q.addBindValue(file.version.isNull() ? QStringLiteral("") : file.version);
        q.addBindValue(digest);
        exec(q);
        const qlonglong fileId = q.lastInsertId().toLongLong();

        QSqlQuery held(db);
        prepare(held, "SELECT f.newest FROM published p JOIN files f ON f.file = p.file "
                      "WHERE p.id = ? AND p.day = ?");
        // Both statements take id and day last, so one sequence of bindings below serves either of
        // them.
        QSqlQuery insert(db);
        prepare(insert, "INSERT INTO published(file, signal, close, next_day, stop_profit, "
                        "profit_again, stop_loss, loss_again, advice, id, day) "
                        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        QSqlQuery replace(db);
        prepare(replace, "UPDATE published SET file = ?, signal = ?, close = ?, next_day = ?, "
                         "stop_profit = ?, profit_again = ?, stop_loss = ?, loss_again = ?, "
                         "advice = ? WHERE id = ? AND day = ?");
        const QString newest = isoDate(file.newest);
        for (const PublishedDay &day : file.days) {
            // A day without a valid date has no key; it is passed over and not counted.
            if (!day.date.isValid())
                continue;
            held.addBindValue(day.id);
            held.addBindValue(isoDate(day.date));
            exec(held);
            QSqlQuery *write = &insert;
            // If the held row came from a file of the 10th, a file of the 8th replaces it, while
            // one of the 10th or 12th does not. Equality also settles a day listed twice in one
            // file: its first entry stands.
            if (held.next()) {
                // The earliest file's word on a day stands.
                if (held.value(0).toString() <= newest) {
                    held.finish();
                    continue;
                }
                write = &replace;
            }
            held.finish();
            write->addBindValue(fileId);
            write->addBindValue(day.signal ? instrument::signalWord(*day.signal) : QVariant());
            write->addBindValue(day.close ? QVariant(*day.close) : QVariant());
            write->addBindValue(dateValue(day.nextSignalDate));
            // The stops fill four placeholders, in the order stop_profit, profit_again, stop_loss,
            // loss_again.
            for (const auto &stop : day.stops)
                write->addBindValue(amountValue(stop));
            // A null QByteArray would bind as NULL, which the advice column refuses; an empty one
            // is stored as an empty blob.
            write->addBindValue(day.adviceDigest.isNull() ? QByteArray("") : day.adviceDigest);
            write->addBindValue(day.id);
            write->addBindValue(isoDate(day.date));
            exec(*write);
            ++(write == &insert ? result.daysAdded : result.daysReplaced);
            // If the probe throws, the handler below rolls the file back.
            if (m_rowProbe)
                m_rowProbe();
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            throw fail(q);
    } catch (...) {
        // Also reached when COMMIT fails, so the connection is not left inside a transaction that
        // would block the next BEGIN.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    return result;
}

bool Ledger::hasFileFor(const QDate &newest) const
{
    // An empty database opened for reading has no files table, and the query would fail.
    if (!m_hasTables)
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT 1 FROM files WHERE newest = ? LIMIT 1"));
    q.addBindValue(isoDate(newest));
    if (!q.exec())
        throw LedgerError("The ledger " + m_path + " cannot be read: " + text(sqlText(q)));
    return q.next();
}

std::vector<PublishedDay> Ledger::days(int id) const
{
    std::vector<PublishedDay> days;
    if (!m_hasTables)
        return days;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Rows are read once from front to back, so Qt need not cache them.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM published p JOIN files f ON f.file = p.file "
                             "WHERE p.id = ? ORDER BY p.day")
                  .arg(QLatin1String(dayColumns)));
    q.addBindValue(id);
    if (!q.exec())
        throw LedgerError("The ledger " + m_path + " cannot be read: " + text(sqlText(q)));
    while (q.next()) {
        PublishedDay d;
        d.id = id;
        d.date = dateFrom(q.value(0));
        // NULL reads as an empty string, matches neither word and leaves the signal unset.
        const QString signal = q.value(1).toString();
        if (signal == QLatin1String("BUY"))
            d.signal = Signal::Buy;
        else if (signal == QLatin1String("SELL"))
            d.signal = Signal::Sell;
        if (!q.value(2).isNull())
            d.close = q.value(2).toDouble();
        d.nextSignalDate = dateFrom(q.value(3));
        for (std::size_t i = 0; i < d.stops.size(); ++i)
            d.stops[i] = amountFrom(q.value(4 + static_cast<int>(i)));
        d.adviceDigest = q.value(8).toByteArray();
        // The file's date and version come from the joined files row, not from the day's own.
        d.fileNewest = dateFrom(q.value(9));
        d.fileVersion = q.value(10).toString();
        days.push_back(std::move(d));
    }
    return days;
}

namespace {

// Expects a statement that yields one number; a missing row is treated as a failed read.
std::size_t countOf(const QString &connection, const char *sql, const std::string &path)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(QLatin1String(sql)) || !q.next())
        throw LedgerError("The ledger " + path + " cannot be read: " + text(sqlText(q)));
    return static_cast<std::size_t>(q.value(0).toLongLong());
}

} // namespace

std::size_t Ledger::dayCount() const
{
    return m_hasTables ? countOf(m_connection, "SELECT count(*) FROM published", m_path) : 0;
}

std::size_t Ledger::fileCount() const
{
    return m_hasTables ? countOf(m_connection, "SELECT count(*) FROM files", m_path) : 0;
}

} // namespace korvane::ledger
