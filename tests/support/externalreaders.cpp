/*
 * Runs outside programs and turns the JSON lines of a node script into a jet::Database. Reading a
 * file starts the script through runCommand, which waits for its end and hands back both output
 * streams as strings. Each object line opens a table and sets its column types; the array lines
 * after it are rows of that table, converted cell by cell by those types.
 */
#include "tests/support/externalreaders.h"

#include "jet/csv.h"
#include "tests/support/tempdir.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// POSIX has the program declare this itself; it passes the test's own environment on to the child.
extern char **environ;

namespace korvane::testsupport {

namespace {

// An empty file and one that cannot be opened both give "".
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string jsDir()
{
    return KORVANE_TESTS_JS_DIR;
}

// Empty PATH entries are skipped, and an unset PATH finds nothing.
bool onPath(const std::string &program)
{
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A name not listed here becomes Binary, so cellValue then reads its cells as hex digits.
jet::ColumnType typeOf(const QString &name)
{
    using jet::ColumnType;
    if (name == "boolean")
        return ColumnType::Bool;
    if (name == "byte")
        return ColumnType::Byte;
    if (name == "integer")
        return ColumnType::Int16;
    if (name == "long")
        return ColumnType::Int32;
    if (name == "currency")
        return ColumnType::Money;
    if (name == "float")
        return ColumnType::Float;
    if (name == "double")
        return ColumnType::Double;
    if (name == "datetime")
        return ColumnType::DateTime;
    if (name == "text")
        return ColumnType::Text;
    if (name == "memo")
        return ColumnType::Memo;
    if (name == "numeric")
        return ColumnType::Numeric;
    if (name == "ole")
        return ColumnType::Ole;
    return ColumnType::Binary;
}

// A JSON null is a null value whatever the column type. Integers pass through a double, which
// holds 32-bit values exactly.
jet::Value cellValue(const QJsonValue &v, jet::ColumnType type)
{
    using jet::ColumnType;
    if (v.isNull())
        return std::monostate{};
    switch (type) {
    case ColumnType::Bool:
        return v.toBool();
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32:
        return static_cast<std::int64_t>(v.toDouble());
    case ColumnType::Float:
    case ColumnType::Double:
        if (v.isString() && v.toString() == "-0")
            return -0.0;
        return v.toDouble();
    case ColumnType::Text:
    case ColumnType::Memo:
        return v.toString().toStdString();
    case ColumnType::DateTime:
    case ColumnType::Money:
    case ColumnType::Numeric: {
        // These kinds arrive as text and are parsed as text, so no digits are lost on the way
        // through a double.
        const jet::Value parsed =
            jet::parseCsvValue(jet::CsvCell{v.toString().toStdString(), true}, type);
        return parsed;
    }
    default: {
        const QByteArray bytes = QByteArray::fromHex(v.toString().toLatin1());
        return jet::Bytes(bytes.begin(), bytes.end());
    }
    }
}

} // namespace

// Output goes to files in a temporary folder instead of pipes, so a child that prints much to both
// streams cannot block on a full pipe while this waits for it. When the program cannot be started,
// exitCode keeps its -1 and err says which one it was.
CommandResult runCommand(const std::vector<std::string> &argv)
{
    TempDir dir;
    const std::string outPath = dir.file("out"), errPath = dir.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing to read: a program that would ask its user finds no terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    CommandResult result;
    if (rc != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // As shells do it: a normal end gives its own code, a signal gives 128 plus its number, so
    // SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

std::string mdbReaderMissing()
{
    if (!std::filesystem::exists(jsDir() + "/node_modules/mdb-reader"))
        return "mdb-reader is not installed (run npm ci in " + jsDir() + ")";
    if (!onPath("node"))
        return "node is not on PATH";
    return {};
}

// Any exit code but 0 throws before a line is parsed, so output of a failed run is never taken for
// a short table.
jet::Database readWithMdbReader(const std::string &path, const std::vector<std::string> &tables)
{
    std::vector<std::string> argv = {"node", jsDir() + "/dump-json.js", path};
    argv.insert(argv.end(), tables.begin(), tables.end());
    const CommandResult r = runCommand(argv);
    if (r.exitCode != 0)
        throw std::runtime_error("mdb-reader failed on " + path + ": " + r.err);
    jet::Database db;
    jet::Table *current = nullptr;
    std::vector<jet::ColumnType> types;
    std::vector<jet::Value> row;
    std::size_t start = 0;
    while (start < r.out.size()) {
        std::size_t end = r.out.find('\n', start);
        if (end == std::string::npos)
            end = r.out.size();
        // Wraps the bytes without copying them; r.out must stay alive and unchanged while line is
        // in use.
        const QByteArray line =
            QByteArray::fromRawData(r.out.data() + start, static_cast<qsizetype>(end - start));
        start = end + 1;
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (doc.isNull())
            throw std::runtime_error("bad line from dump-json.js: " +
                                     error.errorString().toStdString());
        if (doc.isObject()) {
            const QJsonObject o = doc.object();
            std::vector<jet::ColumnDef> columns;
            types.clear();
            for (const QJsonValue &c : o["columns"].toArray()) {
                const jet::ColumnType t = typeOf(c.toObject()["type"].toString());
                columns.push_back({c.toObject()["name"].toString().toStdString(), t});
                types.push_back(t);
            }
            db.tables.emplace_back(o["table"].toString().toStdString(), columns);
            // Taken anew after each addition, as growing the list may move the tables and leave an
            // older pointer dangling.
            current = &db.tables.back();
            current->setStoredRowCount(static_cast<std::int64_t>(o["rowCount"].toDouble()));
            continue;
        }
        if (!current)
            throw std::runtime_error("dump-json.js printed a row before a table");
        const QJsonArray cells = doc.array();
        // Starts each row as all nulls, so cells of the row before cannot leak in. With three
        // columns and two cells the third stays null; cells beyond the last column are ignored.
        row.assign(types.size(), std::monostate{});
        for (std::size_t i = 0; i < types.size() && i < static_cast<std::size_t>(cells.size()); ++i)
            row[i] = cellValue(cells[static_cast<qsizetype>(i)], types[i]);
        current->appendRow(row);
    }
    return db;
}

} // namespace korvane::testsupport
