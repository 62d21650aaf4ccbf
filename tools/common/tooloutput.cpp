/*
 * Turns the results of stdio calls into one remembered error: write, flush and finish hand a
 * failed call's errno to fail, and later writes are then refused. finish closes the stream even
 * after an error, so whoever passed the FILE in must not close it again. errorMessage joins the
 * stream's name with the words errorText finds for the kept error.
 */
#include "tools/common/tooloutput.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string.h>

namespace korvane::tools {

std::string errorText(int error)
{
    // In English like every other message of the tools, whatever LC_MESSAGES says.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    return c != locale_t{} ? ::strerror_l(error, c) : std::strerror(error);
}

CheckedOutput::CheckedOutput(std::FILE *stream, std::string name)
    : m_stream(stream), m_name(std::move(name))
{
}

void CheckedOutput::fail(int error)
{
    // The first error stays, since later ones may merely follow from it. Zero would read as
    // success, so EIO stands in for it.
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
}

bool CheckedOutput::write(std::string_view text)
{
    if (m_error != 0 || m_finished)
        return false;
    if (text.empty())
        return true;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_stream) != text.size() || std::ferror(m_stream))
        fail(errno);
    return m_error == 0;
}

bool CheckedOutput::flush()
{
    if (m_error != 0 || m_finished)
        return m_error == 0;
    errno = 0;
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
        fail(errno);
    return m_error == 0;
}

bool CheckedOutput::finish()
{
    if (m_finished)
        return m_error == 0;
    flush();
    m_finished = true;
    // Some file systems report a failed write only when the file is closed.
    errno = 0;
    if (std::fclose(m_stream) != 0)
        fail(errno);
    return m_error == 0;
}

std::string CheckedOutput::errorMessage() const
{
    if (m_error == 0)
        return {};
    return "cannot write " + m_name + ": " + errorText(m_error);
}

} // namespace korvane::tools
