/*
 * Packs entries into a ZIP archive with libzip, wholly in memory, and returns its bytes as a
 * string. libzip writes into a buffer source instead of a file; the entries are queued first,
 * written out when the archive is closed, and then read back from that same buffer. A refusal by
 * libzip ends the run of entries with a std::runtime_error, so no partial archive is returned.
 */
#include "tools/ntw/demo/ziparchive.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace korvane::demo {

namespace {

[[noreturn]] void refused(const std::string &what, zip_error_t *error)
{
    // The text is copied before the throw because the string zip_error_strerror returns belongs to
    // the error.
    const std::string text = what + ": " + zip_error_strerror(error);
    throw std::runtime_error(text);
}

} // namespace

std::string zipArchive(const std::vector<ZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr)
        refused("cannot make an archive", &error);
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        // A failed open leaves the buffer with the caller; after a successful one the archive owns
        // it.
        zip_source_free(buffer);
        refused("cannot make an archive", &error);
    }
    // The buffer outlives the archive: it holds what zip_close writes.
    zip_source_keep(buffer);
    // Releases the extra reference on every way out, the throws included.
    std::unique_ptr<zip_source_t, void (*)(zip_source_t *)> keep(buffer, zip_source_free);
    for (const ZipEntry &e : entries) {
        zip_int64_t index = 0;
        if (e.folder) {
            index = zip_dir_add(zip, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The source points at e.data without copying or owning it (the last argument, 0), and
            // zip_close reads it, so the entries must stay unchanged until then.
            zip_source_t *data = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
            index = data ? zip_file_add(zip, e.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
            // zip_file_add takes over the source only when it succeeds.
            if (data && index < 0)
                zip_source_free(data);
        }
        // The chain stops at the first refusal, so a negative index never reaches the casts to
        // unsigned. Folders skip the compression step; 9 is the strongest deflate level.
        const bool ok =
            index >= 0 &&
            (e.folder || zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                                  e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                                  e.stored ? 0 : 9) == 0) &&
            zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), e.modified, 0) == 0 &&
            (e.password.empty() ||
             zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE,
                                     e.password.c_str()) == 0);
        if (!ok) {
            // The error text belongs to the archive, so it is copied before zip_discard frees it.
            const std::string text =
                "cannot add " + e.name + " to an archive: " + zip_strerror(zip);
            zip_discard(zip);
            throw std::runtime_error(text);
        }
    }
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    if (zip_close(zip) != 0) {
        const std::string text = std::string("cannot make an archive: ") + zip_strerror(zip);
        zip_discard(zip);
        throw std::runtime_error(text);
    }
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0)
        refused("cannot read the archive made", zip_source_error(buffer));
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    // A short read fails like an error (-1), so the caller gets the whole archive or an exception.
    if (got != static_cast<zip_int64_t>(bytes.size()))
        throw std::runtime_error("cannot read the archive made");
    return bytes;
}

std::string downloadName(int year, int month, int day)
{
    char name[32];
    // Month, day, then year: 2024-03-11 gives KOR031124.zip.
    std::snprintf(name, sizeof name, "KOR%02d%02d%02d.zip", month % 100, day % 100, year % 100);
    return name;
}

} // namespace korvane::demo
