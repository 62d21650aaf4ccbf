#include "tools/report/jsontext.h"

#include "core/machinetext.h"

#include <cmath>

namespace korvane::report {

namespace {

bool needsEscape(char16_t u)
{
    return u < 0x20 || u == u'"' || u == u'\\' || (u >= 0xD800 && u <= 0xDFFF) || u == 0x2028 ||
           u == 0x2029;
}

} // namespace

void appendJsonString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    // Most texts (numbers, dates, words) need no escape: copy them whole.
    const char16_t *const data = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype plain = 0;
    while (plain < text.size() && !needsEscape(data[plain]))
        ++plain;
    if (plain == text.size()) {
        out += text;
        out += QLatin1Char('"');
        return;
    }
    out.append(text.constData(), plain);
    for (qsizetype i = plain; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate()) {
            out += QChar(0xFFFD);
            continue;
        }
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (u < 0x20 || u == 0x2028 || u == 0x2029)
                out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    appendJsonString(out, text);
    return out;
}

void appendJsonArray(QString &out, const QStringList &strings)
{
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < strings.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        appendJsonString(out, strings.at(i));
    }
    out += QLatin1Char(']');
}

QString jsonArray(const QStringList &strings)
{
    QString out;
    appendJsonArray(out, strings);
    return out;
}

QString jsonDate(const QDate &date)
{
    return date.isValid() ? jsonString(QString::fromStdString(core::machine::isoDate(date)))
                          : QStringLiteral("null");
}

QString jsonNumber(const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("null");
    std::string text;
    core::machine::appendShortest(text, *value);
    return QString::fromStdString(text);
}

QString jsonCurrency(const std::optional<core::Currency> &value)
{
    if (!value)
        return QStringLiteral("null");
    std::string text;
    core::machine::appendCurrency(text, *value);
    return QString::fromStdString(text);
}

QString jsonBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString &JsonObject::member(const QString &name)
{
    if (m_text.size() > 1)
        m_text += QLatin1Char(',');
    appendJsonString(m_text, name);
    m_text += QLatin1Char(':');
    return m_text;
}

JsonObject &JsonObject::addRaw(const QString &name, const QString &jsonValue)
{
    member(name) += jsonValue;
    return *this;
}

JsonObject &JsonObject::add(const QString &name, const QString &text)
{
    return addRaw(name, jsonString(text));
}

JsonObject &JsonObject::add(const QString &name, long long number)
{
    return addRaw(name, QString::number(number));
}

JsonObject &JsonObject::addNull(const QString &name)
{
    return addRaw(name, QStringLiteral("null"));
}

} // namespace korvane::report
