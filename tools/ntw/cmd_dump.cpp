#include "commands.h"
#include "jet/reader.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace korvane::jet;

void appendQuoted(std::string &out, const std::string &s)
{
    // RFC 4180; an empty text is quoted so that it stays apart from null (an empty cell).
    if (!s.empty() && s.find_first_of(",\"\r\n") == std::string::npos) {
        out += s;
        return;
    }
    out.push_back('"');
    for (char c : s) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void appendMoney(std::string &out, std::int64_t raw)
{
    const bool negative = raw < 0;
    // Magnitude as unsigned, so that the smallest int64 does not overflow.
    const std::uint64_t mag =
        negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::string digits = std::to_string(mag / 10000);
    std::string fraction = std::to_string(mag % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    if (negative)
        out.push_back('-');
    out += digits;
    out.push_back('.');
    out += fraction;
}

void appendCell(std::string &out, const Value &v, ColumnType type)
{
    char buf[64];
    if (isNull(v))
        return;
    if (const auto *b = std::get_if<bool>(&v)) {
        out += *b ? "true" : "false";
    } else if (const auto *i = std::get_if<std::int64_t>(&v)) {
        out += std::to_string(*i);
    } else if (const auto *d = std::get_if<double>(&v)) {
        // Singles print in their own shortest form, not that of the widened double.
        const auto r = type == ColumnType::Float
                           ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(*d))
                           : std::to_chars(buf, buf + sizeof buf, *d);
        out.append(buf, r.ptr);
    } else if (const auto *c = std::get_if<korvane::core::Currency>(&v)) {
        appendMoney(out, c->raw());
    } else if (const auto *n = std::get_if<Decimal>(&v)) {
        out += n->toString();
    } else if (const auto *t = std::get_if<DateTime>(&v)) {
        out += t->toIsoString();
    } else if (const auto *s = std::get_if<std::string>(&v)) {
        appendQuoted(out, *s);
    } else if (const auto *bytes = std::get_if<Bytes>(&v)) {
        static const char hex[] = "0123456789ABCDEF";
        for (std::uint8_t byte : *bytes) {
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
}

} // namespace

int cmdDump(const std::vector<std::string> &args)
{
    if (args.empty() || args.size() > 2) {
        std::fputs("usage: korvane-ntw dump FILE [TABLE]\n", stderr);
        return 2;
    }
    ReadOptions options;
    if (args.size() == 2)
        options.tables = {args[1]};
    const Database db = readDatabase(args[0], options);

    std::string out;
    if (args.size() == 1) {
        for (const Table &t : db.tables)
            out += t.name() + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }

    const Table &t = *db.table(args[1]);
    for (std::size_t c = 0; c < t.columnCount(); ++c) {
        if (c > 0)
            out.push_back(',');
        appendQuoted(out, t.columns()[c].name);
    }
    out.push_back('\n');
    for (std::size_t r = 0; r < t.rowCount(); ++r) {
        for (std::size_t c = 0; c < t.columnCount(); ++c) {
            if (c > 0)
                out.push_back(',');
            appendCell(out, t.value(r, c), t.columns()[c].type);
        }
        out.push_back('\n');
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
