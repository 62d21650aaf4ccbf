#pragma once

#include "core/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <utility>

namespace korvane::report {

// text as a JSON string literal, quotes included: '"', '\\' and every control character below
// U+0020 escaped, U+2028 and U+2029 too (so that the line is also valid JavaScript); everything
// else as it is. A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
QString jsonString(const QString &text);

QString jsonArray(const QStringList &strings); // an array of strings

// Values in machine text (core/machinetext.h), or null: an ISO date (null when invalid), a number
// in its shortest exact form (null when missing or not finite), an amount with its four decimals.
QString jsonDate(const QDate &date);
QString jsonNumber(const std::optional<double> &value);
QString jsonCurrency(const std::optional<core::Currency> &value);
QString jsonBool(bool value);

// The same appended to out, for building long texts in one buffer.
void appendJsonString(QString &out, const QString &text);
void appendJsonArray(QString &out, const QStringList &strings);

// Builds one JSON object with its members in the order added, on one line.
class JsonObject {
public:
    JsonObject &addRaw(const QString &name, const QString &jsonValue);
    JsonObject &add(const QString &name, const QString &text);
    JsonObject &add(const QString &name, long long number);
    JsonObject &addNull(const QString &name);
    // Starts a member and returns the text to append its JSON value to, in place: a long value
    // (a grid of thousands of rows) is then never copied.
    QString &member(const QString &name);
    void reserve(qsizetype size) { m_text.reserve(size); }
    QString text() const { return m_text + QLatin1Char('}'); }
    // The object's text, taken without a copy; the builder is left empty.
    QString take()
    {
        m_text += QLatin1Char('}');
        return std::move(m_text);
    }

private:
    QString m_text = QStringLiteral("{");
};

} // namespace korvane::report
