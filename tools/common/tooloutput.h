#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace korvane::tools {

// Exit statuses with one meaning in korvane-report and korvane-ntw.
inline constexpr int exitOk = 0;
// Standard output, a PNG or the file being written could not be written (the reason on standard
// error); also any failure that fits no other status.
inline constexpr int exitOutputFailed = 1;
inline constexpr int exitUsage = 2;       // bad arguments (usage on standard error)
inline constexpr int exitInputFailed = 3; // the file to read cannot be read or used
inline constexpr int exitNoData = 4;      // korvane-report: an instrument has no data
// KORVANE is not installed completely: the reader program is missing or cannot be started.
inline constexpr int exitNotInstalled = 5;
// korvane-ntw install: nothing was installed, by the rules (an older file without --force) or
// because the install was not confirmed.
inline constexpr int exitNotConfirmed = 6;

// What --version prints after the program's name: the project's version.
inline constexpr char programVersion[] = KORVANE_VERSION;

// The text of an errno value in English, e.g. "No space left on device".
std::string errorText(int error);

// A stream whose reader is a script: every write and the final flush and close are checked and the
// first failure is kept with its reason, so that a full disk or a closed pipe ends the program with
// a message and a failed status instead of a truncated file and success.
class CheckedOutput {
public:
    CheckedOutput(std::FILE *stream, std::string name);

    // Writes text unless an earlier write failed; false once anything failed.
    bool write(std::string_view text);
    // Hands what is buffered to the system (before a message on another stream, say); false once
    // anything failed.
    bool flush();
    // Flushes and closes the stream; false when this or any earlier write failed.
    bool finish();
    bool failed() const { return m_error != 0; }
    // "cannot write standard output: No space left on device"; "" when nothing failed.
    std::string errorMessage() const;

private:
    void fail(int error);

    std::FILE *m_stream;
    std::string m_name;
    int m_error = 0;
    bool m_finished = false;
};

} // namespace korvane::tools
