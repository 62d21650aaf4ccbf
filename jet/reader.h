#pragma once

#include "jet/table.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane::jet {

// Any reason why a file could not be read: missing, not a Jet file, damaged, too slow, too big.
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const std::string &message) : std::runtime_error(message), m_reason(message)
    {
    }
    // 'cannot read "path": reason'.
    ReadError(const std::string &path, const std::string &reason)
        : std::runtime_error("cannot read \"" + path + "\": " + reason), m_reason(reason)
    {
    }
    // Why, without the file's name, for a caller that names the file itself.
    const std::string &reason() const { return m_reason; }

private:
    std::string m_reason;
};

// The reader program is missing or cannot be started: no file can be read, whichever it is.
// The message names the program and what is wrong with it ("/usr/libexec/korvane/korvane-jetread
// is missing").
class ReaderUnavailable : public ReadError {
public:
    using ReadError::ReadError;
};

struct ReadOptions {
    // Tables to read, matched without regard to case; empty reads every user table.
    std::vector<std::string> tables;
    // A table named here but absent from the file is an error (else it is simply left out).
    bool requireTables = true;
    // Limits of the reader process. Time: the processor time it may use (zero, the default:
    // readTimeLimit(the file's size)) and the wall-clock time it may take (zero: four times its
    // processor time). The processor time is what a damaged file that makes libmdb loop uses up,
    // and what a sound read needs whatever else the machine is doing; the wall clock stops a
    // reader that waits. Memory: the reader holds one row at a time, so a sound file reads in a
    // few tens of MB; the damaged files that make libmdb loop allocate about 400 MB a second, so
    // 512 MiB stops them in about a second. The memory limit also caps the reader's output.
    // False: the tables' definitions only (names, columns, indexes, stated row counts) and no
    // row, e.g. to list a file's tables without the cost of reading them.
    bool rows = true;
    std::chrono::milliseconds cpuTimeout{0};
    std::chrono::milliseconds timeout{0};
    std::size_t memoryLimitBytes = std::size_t{512} << 20;
    // Lines of warnings the reader may print (libmdb prints them where a file disagrees with
    // itself) before the read stops as damaged: a sound file gives none, a damaged one can make
    // libmdb print in a loop.
    std::size_t warningLimit = 100;
    // The reader program; empty means readerProgramPath().
    std::string readerProgram;
};

// The processor time allowed for reading a file of this size: a base for starting the reader and
// reading the catalogue, plus a rate per byte several times what a sound read needs, so that a
// damaged file that makes libmdb loop gets its verdict within about two seconds and a sound one
// never meets the limit.
std::chrono::milliseconds readTimeLimit(std::uintmax_t fileSize);

// korvane-jetread beside the running program, else in the installation's libexec/korvane/; where
// it was expected when neither holds it.
std::string readerProgramPath();

// Throws ReaderUnavailable when program is missing or not executable.
void checkReaderProgram(const std::string &program);

// checkReaderProgram, then starts the program without a file (it prints its usage and ends):
// ReaderUnavailable also when it cannot be started (a library of its own missing, say).
void probeReaderProgram(const std::string &program);

// Reads the file once, in a short-lived reader process under a time and memory limit, and returns
// its tables as typed values. The file is opened read-only and never written. Throws ReadError;
// ReaderUnavailable, before the file is looked at, when the reader program is missing or cannot
// be started.
Database readDatabase(const std::string &path, const ReadOptions &options = {});

// A network file as downloaded: the ZIP archive that holds it.
struct ArchivedDatabase {
    Database db;       // its tables, as readDatabase gives them
    std::string bytes; // the network file itself, exactly the bytes that were read
};

// Reads the network file inside the ZIP archive at path. The reader process takes the archive
// apart in memory (jet/archive/archiveentry.h: one entry KOR.ntw in any case, not encrypted, its
// CRC checked, at most options.memoryLimitBytes and 200 times its packed size) and reads the file
// from there with every check readDatabase makes; nothing is unpacked to disk, and no name from
// the archive is used as a path. A file that is no ZIP archive (empty, a web page saved under
// the archive's name, a network file) is refused naming what it is, before the reader starts.
// The time limits follow the unpacked file's size once it is known. Throws as readDatabase does.
ArchivedDatabase readArchivedDatabase(const std::string &path, const ReadOptions &options = {});

// What a file's first bytes say it is, for a caller that takes either; Other also when the file
// cannot be read (the read then says why).
enum class FileFormat { Jet, Zip, Other };
FileFormat fileFormatOf(const std::string &path);

} // namespace korvane::jet
