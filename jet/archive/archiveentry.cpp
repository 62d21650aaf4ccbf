/*
 * Takes one entry out of a ZIP archive held in memory and streams it to a descriptor, reporting
 * any failure as text and success as an empty string. unpackNetworkFile() goes from cheap checks
 * to costly ones: it opens the archive, checks the entry count, name and stated properties, and
 * only then unpacks. The stated size is tested against the limits first and then holds the
 * unpacking loop to it. The helpers turn libzip's codes and the archive's own names into message
 * text.
 */
#include "jet/archive/archiveentry.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <strings.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace korvane::jet::archive {

namespace {

// Discarding drops the handle without writing anything back, which suits an archive opened
// read-only.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// The names of the entries, for a message: the first few and how many more.
std::string listOfEntries(zip_t *zip, zip_int64_t count)
{
    constexpr zip_int64_t shown = 4;
    std::string list;
    for (zip_int64_t i = 0; i < std::min(count, shown); ++i) {
        const char *name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // The last name gets "and" only when no remainder follows: 2 entries give "a" and "b",
        // while 6 give four names parted by commas, then "and 2 more".
        if (!list.empty())
            list += i + 1 == count ? " and " : ", ";
        list += "\"" + shownEntryName(name ? name : "") + "\"";
    }
    if (count > shown)
        list += " and " + std::to_string(count - shown) + " more";
    return list;
}

std::string openProblem(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_EOF:
        return "it is not a ZIP archive, or an incomplete one (a download cut short?)";
    case ZIP_ER_INCONS:
        return "the archive is damaged or incomplete: its table of contents disagrees with its "
               "entries (a download cut short?)";
    case ZIP_ER_MULTIDISK:
        return "it is one part of an archive split over several files";
    case ZIP_ER_MEMORY:
        return "the archive needs more memory than the reader may use";
    default: {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The text from zip_error_strerror() belongs to error, so it is copied into a string
        // before zip_error_fini() releases it.
        std::string text = std::string("the archive cannot be read: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return text;
    }
    }
}

std::string readProblem(int code)
{
    // Ends in a space because each message below continues the sentence.
    const std::string entry = std::string(networkEntryName) + " in the archive ";
    switch (code) {
    case ZIP_ER_CRC:
        return entry + "is damaged: its checksum (CRC) does not match";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return entry + "is damaged: its packed data cannot be unpacked";
    case ZIP_ER_EOF:
    case ZIP_ER_INCONS:
    case ZIP_ER_READ:
        return "the archive is damaged or incomplete: " + entry +
               "ends early (a download cut short?)";
    case ZIP_ER_MEMORY:
        return "unpacking " + entry + "needs more memory than the reader may use";
    default: {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = entry + "cannot be unpacked: " + zip_error_strerror(&error);
        zip_error_fini(&error);
        return text;
    }
    }
}

// Repeats write() until all n bytes are out, since one call may take only part of them. An
// interrupted call is retried; a result of 0 counts as failure, as retrying it could loop forever.
bool writeAll(int fd, const char *p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

std::string shownEntryName(const char *name)
{
    std::string shown;
    // One byte is added for each byte read, so shown.size() is also the position reached in name;
    // the test after the loop relies on this to see whether anything was left over.
    for (const char *p = name; *p != '\0' && shown.size() < 80; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        shown += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    // Not cut inside a character.
    if (name[shown.size()] != '\0') {
        // Drops trailing UTF-8 continuation bytes, then their lead byte. With 79 ASCII letters and
        // a two-byte character, the cut leaves only the lead byte at the end, and 79 letters
        // remain before the dots.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0)
            shown.pop_back();
        shown += "...";
    }
    return shown;
}

std::string unpackNetworkFile(const char *data, std::size_t size, std::uint64_t limit, int fd)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of data with the caller, so the buffer must stay in place until the
    // archive is closed.
    zip_source_t *source = zip_source_buffer_create(data, size, 0, &error);
    if (source == nullptr)
        return openProblem(zip_error_code_zip(&error));
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        const int code = zip_error_code_zip(&error);
        // Opening takes over the source only when it succeeds; after a failure it is still ours to
        // free. The code is read beforehand because zip_error_fini() clears the error.
        zip_source_free(source);
        zip_error_fini(&error);
        return openProblem(code);
    }
    zip_error_fini(&error);

    const std::string name = networkEntryName;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count <= 0)
        return "the archive is empty: a network file's archive holds " + name + " alone";
    if (count > 1)
        return "the archive holds " + std::to_string(count) + " entries (" +
               listOfEntries(zip.get(), count) + "); a network file's archive holds " + name +
               " alone";
    const char *stored = zip_get_name(zip.get(), 0, ZIP_FL_ENC_GUESS);
    if (stored == nullptr || ::strcasecmp(stored, networkEntryName) != 0) {
        const std::string shown = shownEntryName(stored ? stored : "");
        // ZIP marks a folder by a trailing slash in the entry's name.
        const bool folder = !shown.empty() && shown.back() == '/';
        return std::string("the archive holds ") + (folder ? "a folder " : "") + "\"" + shown +
               "\", not " + name;
    }

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), 0, 0, &st) != 0)
        return openProblem(zip_error_code_zip(zip_get_error(zip.get())));
    const std::string entry = name + " in the archive ";
    // A field of st means something only when its bit in valid is set, so each test looks at the
    // bit first.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return entry + "is encrypted";
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
        st.comp_method != ZIP_CM_DEFLATE)
        return entry + "is packed with a method KORVANE does not read (method " +
               std::to_string(st.comp_method) + "; stored and deflated are read)";
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
        return entry + "states no size";
    // The packed size is the archive's own claim, so it is capped at the bytes really present. An
    // archive of 1,000 bytes claiming 1,000,000 packed is allowed 200,000 unpacked, or limit if
    // that is lower.
    const std::uint64_t packed = std::min<std::uint64_t>(st.comp_size, size);
    const std::uint64_t allowed = std::min(limit, packed * maximumPackingRatio);
    if (st.size > allowed)
        return entry + "would unpack to " + std::to_string(st.size) + " bytes, more than the " +
               std::to_string(allowed) + " allowed (" + std::to_string(maximumPackingRatio) +
               " times its packed size of " + std::to_string(packed) +
               " bytes, and the reader's memory limit): a ZIP bomb, or no network file";

    // Declared after zip, so it is closed before the archive it reads from.
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip.get(), 0, 0));
    if (!file)
        return readProblem(zip_error_code_zip(zip_get_error(zip.get())));
    // The entry passes through in pieces of at most 1 MiB, so this buffer does not grow with the
    // entry.
    std::vector<char> buffer(std::size_t{1} << 20);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        // Tested before the cast below, which would turn a negative result into a huge count. A
        // checksum mismatch also surfaces here, when libzip reaches the entry's end.
        if (n < 0)
            return readProblem(zip_error_code_zip(zip_file_get_error(file.get())));
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        // Checked before writing, so fd never receives more than the stated size. Earlier pieces
        // are already written by then: after any failure in this loop, what fd holds must not be
        // used.
        if (total > st.size)
            return entry + "unpacks to more than the " + std::to_string(st.size) +
                   " bytes it states";
        if (!writeAll(fd, buffer.data(), static_cast<std::size_t>(n)))
            return entry + "cannot be unpacked into memory";
    }
    // Catches an entry that ends short of its stated size without a read error.
    if (total != st.size)
        return "the archive is damaged or incomplete: " + entry + "unpacks to " +
               std::to_string(total) + " of the " + std::to_string(st.size) + " bytes it states";
    return {};
}

} // namespace korvane::jet::archive
