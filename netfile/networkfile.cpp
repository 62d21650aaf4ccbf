#include "netfile/networkfile.h"

#include "jet/reader.h"

#include <filesystem>
#include <system_error>

namespace korvane::netfile {

namespace {

const char *const requiredTables[] = {"STAT", "advice", "IDname", "Version"};

struct RequiredField {
    const char *table;
    const char *field;
};
// The fields that opening and the start-up checks read.
const RequiredField requiredFields[] = {
    {"STAT", "Date"},          {"advice", "id"},           {"IDname", "Name"},
    {"IDname", "NewTraining"}, {"IDname", "NewTrainDate"}, {"Version", "VerNo"},
};

void checkSchema(const jet::Database &db)
{
    for (const char *name : requiredTables)
        if (!db.table(name))
            throw OpenError(std::string("the network file has no table ") + name);
    for (const auto &required : requiredFields)
        if (db.table(required.table)->columnIndex(required.field) < 0)
            throw OpenError(std::string("table ") + required.table + " has no field " +
                            required.field);
    if (db.table("Version")->rowCount() == 0)
        throw OpenError("table Version has no row");
}

} // namespace

std::string findNetworkFile(const std::string &dir)
{
    namespace fs = std::filesystem;
    const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
    const fs::path exact = folder / networkFileName;
    std::error_code ec;
    if (fs::is_regular_file(exact, ec))
        return dir + networkFileName;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (jet::equalsIgnoreCase(name, networkFileName) && it->is_regular_file(ec))
            return dir + name;
    }
    return dir + networkFileName;
}

std::unique_ptr<NetworkFile> NetworkFile::open(const std::string &networkDir)
{
    return openFile(findNetworkFile(networkDir));
}

std::unique_ptr<NetworkFile> NetworkFile::openFile(const std::string &path)
{
    jet::ReadOptions options;
    options.tables.assign(std::begin(requiredTables), std::end(requiredTables));
    try {
        // readDatabase checks the reader program before the file: without it no file can be
        // read, whether the file is there or not. Then the reader says what is wrong with a path
        // that is no file (missing, a folder, a device).
        return fromDatabase(jet::readDatabase(path, options), path);
    } catch (const jet::ReaderUnavailable &e) {
        throw InstallationError(e.what());
    } catch (const jet::ReadError &e) {
        throw OpenError(e.what(), e.reason());
    }
}

std::unique_ptr<NetworkFile> NetworkFile::fromDatabase(jet::Database db, std::string path)
{
    checkSchema(db);
    std::unique_ptr<NetworkFile> file(new NetworkFile);
    file->m_path = std::move(path);
    file->m_db = std::make_unique<jet::Database>(std::move(db));
    try {
        file->openRecordsets();
    } catch (const OpenError &) {
        throw;
    } catch (const std::exception &e) {
        throw OpenError(e.what());
    }
    return file;
}

void NetworkFile::openRecordsets()
{
    const jet::Database &db = *m_db;
    // Each dynaset is opened in its sort order at once (Date, ID) rather than sorted afterwards.
    m_statSet = jet::Recordset::openDynaset(db, "stat", "Date");
    m_adviceSet = jet::Recordset::openDynaset(db, "advice", "ID");
    m_idnameSet = jet::Recordset::openTable(db, "IDname");
    m_versionSet = jet::Recordset::openTable(db, "Version");
    m_idnameSet.setIndex("IDIDX");
    if (m_idnameSet.recordCount() > 0)
        m_idnameSet.moveFirst();
    if (m_versionSet.recordCount() > 0)
        m_versionSet.moveFirst();
}

} // namespace korvane::netfile
