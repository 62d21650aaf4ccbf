/*
 * Turns single values into JSON text and joins them into one-line objects. Escaping and number
 * forms are left to core::machine, whose functions append to a string, so JsonObject can write
 * straight into its own buffer. Missing or unusable values become null.
 */
#include "tools/report/jsontext.h"

#include "core/machinetext.h"

#include <cmath>

namespace korvane::report {

std::string jsonString(const QString &text)
{
    std::string out;
    core::machine::appendJsonString(out, text);
    return out;
}

std::string jsonString(std::string_view utf8)
{
    std::string out;
    core::machine::appendJsonString(out, utf8);
    return out;
}

std::string jsonArray(const QStringList &strings)
{
    std::string out = "[";
    for (qsizetype i = 0; i < strings.size(); ++i) {
        // A comma goes before each string but the first; an empty list gives "[]".
        if (i > 0)
            out += ',';
        core::machine::appendJsonString(out, strings.at(i));
    }
    out += ']';
    return out;
}

std::string jsonDate(const QDate &date)
{
    return date.isValid() ? jsonString(core::machine::isoDate(date)) : std::string("null");
}

std::string jsonNumber(const std::optional<double> &value)
{
    // JSON cannot express NaN or infinity.
    if (!value || !std::isfinite(*value))
        return "null";
    std::string text;
    core::machine::appendShortest(text, *value);
    return text;
}

std::string jsonCurrency(const std::optional<core::Currency> &value)
{
    if (!value)
        return "null";
    std::string text;
    core::machine::appendCurrency(text, *value);
    return text;
}

std::string jsonBool(bool value)
{
    return value ? "true" : "false";
}

std::string &JsonObject::member(std::string_view name)
{
    // The text starts as "{", so a length of 1 means no member yet: id 7 and then a name give
    // {"id":7,"name":
    if (m_text.size() > 1)
        m_text += ',';
    core::machine::appendJsonString(m_text, name);
    m_text += ':';
    return m_text;
}

JsonObject &JsonObject::addRaw(std::string_view name, std::string_view jsonValue)
{
    // The value is appended unchecked, so it must already be valid JSON.
    member(name) += jsonValue;
    return *this;
}

JsonObject &JsonObject::add(std::string_view name, const QString &text)
{
    core::machine::appendJsonString(member(name), text);
    return *this;
}

JsonObject &JsonObject::add(std::string_view name, long long number)
{
    // Appends in place; the caller of member() must add exactly one value before starting another
    // member.
    core::machine::appendInteger(member(name), number);
    return *this;
}

JsonObject &JsonObject::addNull(std::string_view name)
{
    return addRaw(name, "null");
}

} // namespace korvane::report
