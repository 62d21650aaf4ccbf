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
    using std::runtime_error::runtime_error;
};

struct ReadOptions {
    // Tables to read, matched without regard to case; empty reads every user table.
    std::vector<std::string> tables;
    // A table named here but absent from the file is an error (else it is simply left out).
    bool requireTables = true;
    // Limits of the reader process (address space, CPU and wall-clock time). The reader holds one
    // row at a time, so a sound file reads in a few tens of MB; the damaged files that make
    // libmdb loop allocate about 400 MB a second, so 512 MiB stops them in about a second. The
    // memory limit also caps the size of the reader's output. A zero timeout (the default) is
    // readTimeLimit(the file's size).
    std::chrono::milliseconds timeout{0};
    std::size_t memoryLimitBytes = std::size_t{512} << 20;
    // Lines of warnings the reader may print (libmdb prints them where a file disagrees with
    // itself) before the read stops as damaged: a sound file gives none, a damaged one can make
    // libmdb print in a loop.
    std::size_t warningLimit = 100;
    // The reader program; empty means korvane-jetread beside the running executable.
    std::string readerProgram;
};

// The wall-clock limit for reading a file of this size: a base for starting the reader and
// reading the catalogue, plus a rate per byte several times what a sound read needs on a loaded
// machine, so that a damaged file gets its verdict within about two seconds and a sound one never
// meets the limit.
std::chrono::milliseconds readTimeLimit(std::uintmax_t fileSize);

// Reads the file once, in a short-lived reader process under a time and memory limit, and returns
// its tables as typed values. The file is opened read-only and never written. Throws ReadError.
Database readDatabase(const std::string &path, const ReadOptions &options = {});

} // namespace korvane::jet
