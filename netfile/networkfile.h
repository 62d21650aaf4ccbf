#pragma once

#include "jet/recordset.h"
#include "jet/table.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvane::netfile {

// The file name as the program spells it; it is found in its folder without regard to case.
inline constexpr char networkFileName[] = "KOR.ntw";

// The network file could not be opened or lacks what the program needs (a table, the index
// IDIDX, a field, a Version row). The message says what.
class OpenError : public std::runtime_error {
public:
    explicit OpenError(const std::string &message) : std::runtime_error(message), m_reason(message)
    {
    }
    OpenError(const std::string &message, std::string reason)
        : std::runtime_error(message), m_reason(std::move(reason))
    {
    }
    // What is wrong without the file's name ("it is a folder, not a file"), for a caller that
    // names the file itself.
    const std::string &reason() const { return m_reason; }

private:
    std::string m_reason;
};

// KORVANE's installation lacks what reading needs (the reader process): no file can be opened,
// whichever it is. The message names the part and what is wrong with it.
class InstallationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The open network file: its tables read once into memory (NetworkDatabase) and the four
// process-wide record sets over them.
class NetworkFile {
public:
    // Finds KOR.ntw in networkDir (case-insensitively), reads it and opens StatSet (dynaset
    // by Date), AdviceSet (dynaset by ID), IDnameSet (table-type, index IDIDX) and VersionSet
    // (table-type). Throws OpenError, or InstallationError before looking at the file.
    static std::unique_ptr<NetworkFile> open(const std::string &networkDir);
    // The same for a file named by its full path, whatever its name (korvane PATH, --file).
    static std::unique_ptr<NetworkFile> openFile(const std::string &path);
    // The same over tables already in memory (tests, tools).
    static std::unique_ptr<NetworkFile> fromDatabase(jet::Database db, std::string path = {});

    const std::string &path() const { return m_path; }
    const jet::Database &database() const { return *m_db; }

    jet::Recordset &statSet() { return m_statSet; }
    jet::Recordset &adviceSet() { return m_adviceSet; }
    jet::Recordset &idnameSet() { return m_idnameSet; }
    jet::Recordset &versionSet() { return m_versionSet; }

private:
    NetworkFile() = default;
    void openRecordsets();

    std::string m_path;
    std::unique_ptr<jet::Database> m_db; // record sets point into it: keep its address fixed
    jet::Recordset m_statSet, m_adviceSet, m_idnameSet, m_versionSet;
};

// Path of the file named networkFileName in dir, matched without regard to case; the exact
// spelling's path when none is there.
std::string findNetworkFile(const std::string &dir);

} // namespace korvane::netfile
