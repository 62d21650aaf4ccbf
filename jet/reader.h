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
    // Limits of the reader process (address space, CPU and wall-clock time). A sound
    // 200,000-row file (27 MB) reads in about a tenth of a second in a few tens of MB, since the
    // reader holds one row at a time; the damaged files that make libmdb loop allocate about
    // 400 MB a second, so 512 MiB stops them in about a second, and the time limit catches any
    // hang that does not allocate. The memory limit also caps the size of the reader's output.
    std::chrono::milliseconds timeout{15000};
    std::size_t memoryLimitBytes = std::size_t{512} << 20;
    // The reader program; empty means readerProgramPath().
    std::string readerProgram;
};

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

} // namespace korvane::jet
