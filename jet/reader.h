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
    using std::runtime_error::runtime_error;
};

struct ReadOptions {
    // Tables to read, matched without regard to case; empty reads every user table.
    std::vector<std::string> tables;
    // A table named here but absent from the file is an error (else it is simply left out).
    bool requireTables = true;
    // Limits of the reader process. A sound 200,000-row file (27 MB) reads in well under a second
    // in about 30 MB; the damaged files that make libmdb loop allocate gigabytes within seconds, so
    // the memory limit stops them almost at once and the wall-clock limit catches any other hang.
    // The memory limit also caps the size of the reader's output.
    std::chrono::milliseconds timeout{15000};
    std::size_t memoryLimitBytes = std::size_t{1} << 30;
    // The reader program; empty means korvane-jetread beside the running executable.
    std::string readerProgram;
};

// Reads the file once, in a short-lived reader process under a time and memory limit, and returns
// its tables as typed values. The file is opened read-only and never written. Throws ReadError.
Database readDatabase(const std::string &path, const ReadOptions &options = {});

} // namespace korvane::jet
