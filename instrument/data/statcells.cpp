/*
 * Turns cells of a result set into the texts the statistics grid shows. The columns are found by
 * field name, a row is walked in grid order, and each cell goes through a StatCellWriter, which
 * chooses the text by the value's type. The writer and its buffer are kept per thread, so that
 * asking cell by cell does not look up the locale's symbols each time.
 */
#include "instrument/data/statcells.h"

#include <memory>
#include <variant>

namespace korvane::instrument {

std::array<int, statGridColumnCount> statColumnMap(const jet::ResultSet &rows)
{
    // A result without a table maps every column to -1, and statRowTexts then gives a row of empty
    // texts, not a shorter list.
    std::array<int, statGridColumnCount> map{};
    for (int c = 0; c < statGridColumnCount; ++c)
        map[c] = rows.table() ? rows.columnIndex(statGridColumns[c].field) : -1;
    return map;
}

StatCellWriter::StatCellWriter(const QLocale &locale)
    : m_symbols(core::NumberSymbols::of(locale)), m_dates(locale)
{
}

void StatCellWriter::append(std::string &out, const jet::Value &value,
                            core::NumberFormat format) const
{
    if (jet::isNull(value))
        return;
    if (const auto *text = std::get_if<std::string>(&value)) {
        out += *text;
        return;
    }
    if (const auto *date = std::get_if<jet::DateTime>(&value)) {
        // Only a column in ShortDate format shows the locale's date; a date under another format
        // falls back to ISO text.
        if (format != core::NumberFormat::ShortDate) {
            out += date->toIsoString();
            return;
        }
        const jet::DateTime::Civil c = date->toCivil();
        m_dates.append(out, QDate(c.year, c.month, c.day));
        return;
    }
    // Money stays exact on its way to the text.
    if (const auto *amount = std::get_if<core::Currency>(&value))
        return core::appendNumber(out, *amount, format, m_symbols, &m_dates);
    // A value with no number to give adds nothing, as Null does.
    if (const std::optional<double> number = jet::toNumber(value))
        core::appendNumber(out, *number, format, m_symbols, &m_dates);
}

QString statCellText(const jet::Value &value, core::NumberFormat format, const QLocale &locale)
{
    // The grid asks cell by cell: one writer per thread, made again when the locale changes.
    struct Cache {
        QLocale locale;
        std::unique_ptr<StatCellWriter> writer;
        std::string text;
    };
    // One per thread, freed when its thread ends (a thread's objects are destroyed before any
    // static one, so the QLocale never outlives Qt's locale data).
    thread_local Cache cache;
    // The writer is null on a thread's first call, which makes it whatever the locale is.
    if (!cache.writer || !(cache.locale == locale)) {
        cache.locale = locale;
        cache.writer = std::make_unique<StatCellWriter>(locale);
    }
    // append only adds to the buffer, so the previous cell's text has to go first.
    cache.text.clear();
    cache.writer->append(cache.text, value, format);
    return QString::fromUtf8(cache.text.data(), static_cast<qsizetype>(cache.text.size()));
}

QStringList statRowTexts(const jet::ResultSet &rows, std::size_t row,
                         const StatGridFormats &formats, const QLocale &locale)
{
    return statRowTexts(rows, row, statColumnMap(rows), formats, locale);
}

QStringList statRowTexts(const jet::ResultSet &rows, std::size_t row,
                         const std::array<int, statGridColumnCount> &map,
                         const StatGridFormats &formats, const QLocale &locale)
{
    QStringList texts;
    texts.reserve(statGridColumnCount);
    for (int c = 0; c < statGridColumnCount; ++c)
        texts.append(map[c] < 0 ? QString()
                                : statCellText(rows.value(row, map[c]), formats[c], locale));
    return texts;
}

} // namespace korvane::instrument
