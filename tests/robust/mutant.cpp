/*
 * Converts mutants between their one-line recipe text and a list of edits, and carries those edits
 * out on a byte string. Parsing splits the line at whitespace into seed, label and edits, and
 * throws std::invalid_argument quoting the whole line when a part is malformed. Printing writes
 * the same grammar back, so a printed recipe can be parsed again as long as seed and label are
 * single words. Applying checks offsets against the current size, so a recipe need not fit the
 * file.
 */
#include "mutant.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace korvane::robust {

namespace {

// These words must match the table in parse(), or a printed recipe could not be read back.
const char *kindName(Edit::Kind k)
{
    switch (k) {
    case Edit::Kind::Xor:
        return "xor";
    case Edit::Kind::Set8:
        return "set8";
    case Edit::Kind::Set16:
        return "set16";
    case Edit::Kind::Set32:
        return "set32";
    case Edit::Kind::Fill:
        return "fill";
    case Edit::Kind::Truncate:
        return "truncate";
    }
    return "?";
}

std::string hex(std::uint64_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Base 0 lets the prefix decide: 0x10 is 16, 10 is ten, but 010 is octal 8, so decimal offsets
// must not be padded with zeros.
std::uint64_t number(const std::string &text, const std::string &line)
{
    try {
        std::size_t used = 0;
        const std::uint64_t v = std::stoull(text, &used, 0);
        // stoull stops quietly at the first foreign character: "12x" gives 12 with used 2 of 3,
        // and is refused here.
        if (used != text.size())
            throw std::invalid_argument(text);
        return v;
    } catch (const std::exception &) {
        throw std::invalid_argument("bad number \"" + text + "\" in mutant recipe: " + line);
    }
}

// Writes the low byte first and checks each byte by itself: four bytes set two before the end
// store only the low two.
void put(std::string &bytes, std::uint64_t offset, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        if (offset + static_cast<std::uint64_t>(i) < bytes.size())
            bytes[offset + static_cast<std::uint64_t>(i)] = static_cast<char>(value >> (8 * i));
}

} // namespace

std::string Mutant::recipe() const
{
    std::string line = seed + " " + label;
    for (const Edit &e : edits) {
        line += " ";
        line += kindName(e.kind);
        line += "@" + std::to_string(e.offset);
        if (e.kind == Edit::Kind::Fill)
            line += "+" + std::to_string(e.length);
        if (e.kind != Edit::Kind::Truncate)
            line += "=" + hex(e.value);
    }
    return line;
}

Mutant Mutant::parse(const std::string &line)
{
    std::istringstream in(line);
    Mutant m;
    if (!(in >> m.seed >> m.label))
        throw std::invalid_argument("mutant recipe without seed and label: " + line);
    std::string word;
    while (in >> word) {
        const auto at = word.find('@');
        if (at == std::string::npos)
            throw std::invalid_argument("edit without @ in mutant recipe: " + line);
        const std::string kind = word.substr(0, at);
        std::string rest = word.substr(at + 1);
        Edit e;
        static const std::pair<const char *, Edit::Kind> kinds[] = {
            {"xor", Edit::Kind::Xor},     {"set8", Edit::Kind::Set8},
            {"set16", Edit::Kind::Set16}, {"set32", Edit::Kind::Set32},
            {"fill", Edit::Kind::Fill},   {"truncate", Edit::Kind::Truncate}};
        const auto *k = std::find_if(std::begin(kinds), std::end(kinds),
                                     [&](const auto &p) { return kind == p.first; });
        if (k == std::end(kinds))
            throw std::invalid_argument("unknown edit \"" + kind + "\" in mutant recipe: " + line);
        e.kind = k->second;
        // The whole rest is the new length, so a "=" or "+" part after it fails in number().
        if (e.kind == Edit::Kind::Truncate) {
            e.offset = number(rest, line);
        } else {
            const auto eq = rest.find('=');
            if (eq == std::string::npos)
                throw std::invalid_argument("edit without = in mutant recipe: " + line);
            // Parts are peeled off from the right: "16+4=0xff" gives the value 0xff, then length 4
            // from "16+4", and leaves "16" as the offset.
            e.value = number(rest.substr(eq + 1), line);
            rest.resize(eq);
            if (e.kind == Edit::Kind::Fill) {
                const auto plus = rest.find('+');
                if (plus == std::string::npos)
                    throw std::invalid_argument("fill without +LENGTH in mutant recipe: " + line);
                e.length = number(rest.substr(plus + 1), line);
                rest.resize(plus);
            }
            e.offset = number(rest, line);
        }
        m.edits.push_back(e);
    }
    if (m.edits.empty())
        throw std::invalid_argument("mutant recipe without edits: " + line);
    return m;
}

// Edits run in recipe order, each on the bytes and size the earlier ones left, so reordering them
// can change the result.
void Mutant::apply(std::string &bytes) const
{
    for (const Edit &e : edits) {
        switch (e.kind) {
        case Edit::Kind::Xor:
            if (e.offset < bytes.size())
                bytes[e.offset] = static_cast<char>(bytes[e.offset] ^ static_cast<char>(e.value));
            break;
        case Edit::Kind::Set8:
            put(bytes, e.offset, e.value, 1);
            break;
        case Edit::Kind::Set16:
            put(bytes, e.offset, e.value, 2);
            break;
        case Edit::Kind::Set32:
            put(bytes, e.offset, e.value, 4);
            break;
        case Edit::Kind::Fill:
            // The size check ends the loop at the end of the file, however large the length.
            for (std::uint64_t i = e.offset; i < e.offset + e.length && i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(e.value);
            break;
        case Edit::Kind::Truncate:
            // Without this check resize() would append zero bytes when the new length exceeds the
            // size.
            if (e.offset < bytes.size())
                bytes.resize(e.offset);
            break;
        }
    }
}

} // namespace korvane::robust
