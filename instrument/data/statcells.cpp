#include "instrument/data/statcells.h"

#include <variant>

namespace korvane::instrument {

std::array<int, statGridColumnCount> statColumnMap(const jet::ResultSet &rows)
{
    std::array<int, statGridColumnCount> map{};
    for (int c = 0; c < statGridColumnCount; ++c)
        map[c] = rows.table() ? rows.columnIndex(statGridColumns[c].field) : -1;
    return map;
}

QString statCellText(const jet::Value &value, core::NumberFormat format, const QLocale &locale)
{
    if (jet::isNull(value))
        return {};
    if (const auto *text = std::get_if<std::string>(&value))
        return QString::fromStdString(*text);
    if (const auto *date = std::get_if<jet::DateTime>(&value)) {
        if (format != core::NumberFormat::ShortDate)
            return QString::fromStdString(date->toIsoString());
        const jet::DateTime::Civil c = date->toCivil();
        return core::formatShortDate(QDate(c.year, c.month, c.day), locale);
    }
    // Money stays exact on its way to the text.
    if (const auto *amount = std::get_if<core::Currency>(&value))
        return core::formatNumber(*amount, format, locale);
    if (const std::optional<double> number = jet::toNumber(value))
        return core::formatNumber(*number, format, locale);
    return {};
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
