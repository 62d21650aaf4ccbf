#pragma once

#include "jet/table.h"

#include <chrono>
#include <cstddef>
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

struct ReadOptions {
    // Tables to read, matched without regard to case; empty reads every user table.
    std::vector<std::string> tables;
    // A table named here but absent from the file is an error (else it is simply left out).
    bool requireTables = true;
    // False: the tables' definitions only (names, columns, indexes, stated row counts) and no
    // row, e.g. to list a file's tables without the cost of reading them.
    bool rows = true;
    // Limits of the reader process (address space, CPU and wall-clock time). A sound
    // 200,000-row file (27 MB) reads in about a tenth of a second in a few tens of MB, since the
    // reader holds one row at a time; the damaged files that make libmdb loop allocate about
    // 400 MB a second, so 512 MiB stops them in about a second, and the time limit catches any
    // hang that does not allocate. The memory limit also caps the size of the reader's output.
    std::chrono::milliseconds timeout{15000};
    std::size_t memoryLimitBytes = std::size_t{512} << 20;
    // The reader program; empty means korvane-jetread beside the running executable.
    std::string readerProgram;
};

// Reads the file once, in a short-lived reader process under a time and memory limit, and returns
// its tables as typed values. The file is opened read-only and never written. Throws ReadError.
Database readDatabase(const std::string &path, const ReadOptions &options = {});

} // namespace korvane::jet
