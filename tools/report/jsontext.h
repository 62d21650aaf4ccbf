#pragma once

#include "core/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// JSON for korvane-report's machine outputs, written as UTF-8 bytes: a report of every row is
// tens of megabytes, built in one buffer. Strings are escaped and values written by the one
// machine-text module (core/machinetext.h).
namespace korvane::report {

// text as a JSON string literal, quotes included (core::machine::appendJsonString).
std::string jsonString(const QString &text);
std::string jsonString(std::string_view utf8);

std::string jsonArray(const QStringList &strings); // an array of strings

// Values in machine text, or null: an ISO date (null when invalid), a number in its shortest exact
// form (null when missing or not finite), an amount with its four decimals.
std::string jsonDate(const QDate &date);
std::string jsonNumber(const std::optional<double> &value);
std::string jsonCurrency(const std::optional<core::Currency> &value);
std::string jsonBool(bool value);

// Builds one JSON object with its members in the order added, on one line.
class JsonObject {
public:
    JsonObject &addRaw(std::string_view name, std::string_view jsonValue);
    JsonObject &add(std::string_view name, const QString &text);
    JsonObject &add(std::string_view name, long long number);
    JsonObject &addNull(std::string_view name);
    // Starts a member and returns the text to append its JSON value to, in place: a long value
    // (a grid of thousands of rows) is then never copied.
    std::string &member(std::string_view name);
    void reserve(std::size_t size) { m_text.reserve(size); }
    // The object's text, taken without a copy; the builder is left empty.
    std::string take()
    {
        m_text += '}';
        return std::move(m_text);
    }

private:
    std::string m_text = "{";
};

} // namespace korvane::report
