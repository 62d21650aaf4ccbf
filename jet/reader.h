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
    std::chrono::milliseconds timeout{20000};
    std::size_t memoryLimitBytes = std::size_t{2} << 30;
};

// Reads the file once, in a short-lived reader process under a time and memory limit, and returns
// its tables as typed values. The file is opened read-only and never written. Throws ReadError.
Database readDatabase(const std::string &path, const ReadOptions &options = {});

} // namespace korvane::jet
