/*
 * Feeds hand-built byte sequences straight to the mdbdecode functions and compares the results
 * with exact strings or header fields, so no database file or reader process is involved. Text
 * cases run from a table through one parameterised test; code-page text, numerics, GUIDs and
 * long-value headers each have a test of their own. Expected text is spelt as UTF-8 byte escapes,
 * which keeps it independent of the source file's encoding.
 */
#include "jet/wire/mdbdecode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korvane::jet;
namespace dec = korvane::jet::mdbdecode;

namespace {

std::string jet4(const std::vector<std::uint8_t> &b)
{
    // For the Empty case data() may be null, so the decoder has to cope with a null pointer and
    // length 0.
    return dec::jet4Text(b.data(), b.size());
}

} // namespace

struct Jet4TextCase {
    const char *name;
    std::vector<std::uint8_t> bytes;
    std::string utf8;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name instead of dumping
// the struct's bytes.
void PrintTo(const Jet4TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class Jet4Text : public ::testing::TestWithParam<Jet4TextCase> {};

TEST_P(Jet4Text, DecodesToUtf8)
{
    EXPECT_EQ(jet4(GetParam().bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jet4Text,
    ::testing::Values(
        Jet4TextCase{"Empty", {}, ""},
        Jet4TextCase{"PlainUcs2", {'M', 0, 0xFC, 0, 'l', 0}, "M\xC3\xBCl"},
        // Compressed: one byte per character, 00 toggles to two-byte characters and back.
        Jet4TextCase{"Compressed", {0xFF, 0xFE, 'C', 'a', 'f', 0xE9}, "Caf\xC3\xA9"},
        Jet4TextCase{"CompressedWithWideRun",
                     {0xFF, 0xFE, 'a', 0x00, 0xAC, 0x20, 0x00, 'b'},
                     "a\xE2\x82\xAC"
                     "b"},
        // Exactly FF FE and nothing else is the empty compressed text.
        Jet4TextCase{"CompressedEmpty", {0xFF, 0xFE}, ""},
        Jet4TextCase{"SurrogatePair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        Jet4TextCase{"LoneSurrogate", {0x3D, 0xD8, 'x', 0}, "\xEF\xBF\xBDx"},
        Jet4TextCase{"OddTrailingByteDropped", {'a', 0, 'b'}, "a"}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(Cp1252Text, MapsTheHighHalfThroughTheCodePage)
{
    // 0x80 and 0x9F map to U+20AC and U+0178, while 0x81, which the code page leaves unassigned,
    // is expected to come through as U+0081.
    const std::vector<std::uint8_t> bytes{'U', 'm', 's',  0xE4, 't', 'z',
                                          'e', ' ', 0x80, 0x9F, 0x81};
    EXPECT_EQ(dec::cp1252Text(bytes.data(), bytes.size()),
              "Ums\xC3\xA4tze \xE2\x82\xAC\xC5\xB8\xC2\x81");
}

TEST(Numeric, DecodesSignMagnitudeWordsMostSignificantFirst)
{
    // 123456789012345678901234 = 0x1A249B1F10A06C96AFF2 (two 32-bit words and a bit more).
    std::uint8_t b[17] = {};
    const unsigned __int128 magnitude =
        (static_cast<unsigned __int128>(0x1A24) << 64) | 0x9B1F10A06C96AFF2ull;
    // Byte 0 is left for the sign. Words go in from the highest down, but each is stored low byte
    // first: word 1 is 0x1A24, so b[5] = 0x24 and b[6] = 0x1A.
    for (int word = 0; word < 4; ++word) {
        const auto w = static_cast<std::uint32_t>(magnitude >> (32 * (3 - word)));
        for (int i = 0; i < 4; ++i)
            b[1 + 4 * word + i] = static_cast<std::uint8_t>(w >> (8 * i));
    }
    auto d = dec::numeric(b, 4);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toString(), "12345678901234567890.1234");
    b[0] = 0x80;
    d = dec::numeric(b, 4);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->toString(), "-12345678901234567890.1234");

    std::uint8_t small[17] = {0x80};
    small[13] = 5; // least significant word = 5
    EXPECT_EQ(dec::numeric(small, 2)->toString(), "-0.05");

    std::uint8_t huge[17] = {};
    // This makes the magnitude 2^127, one more than a signed 128-bit integer can hold, and the
    // decoder must return no value.
    huge[4] = 0x80; // top bit of the most significant word
    EXPECT_FALSE(dec::numeric(huge, 0));
}

TEST(Guid, PrintsTheFirstThreeGroupsLittleEndian)
{
    // All sixteen bytes differ, so any misplaced byte changes the text.
    const std::uint8_t g[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(dec::guid(g), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

TEST(LongValueHeader, TellsTheThreeStorageForms)
{
    using Kind = dec::LongValueHeader::Kind;
    // The top byte of the first little-endian word selects the form, and the lower 24 bits are the
    // length. In singlePage, 0x40000110 gives length 0x110, and the next word, 0x2003, means page
    // 0x20, row 3.
    const std::uint8_t inlineValue[12] = {5, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::uint8_t singlePage[12] = {0x10, 0x01, 0, 0x40, 0x03, 0x20, 0, 0, 0, 0, 0, 0};
    const std::uint8_t chain[12] = {0x00, 0x00, 0x01, 0x00, 0x01, 0x30, 0, 0, 0, 0, 0, 0};
    const std::uint8_t unknown[12] = {0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0};
    auto h = dec::longValueHeader(inlineValue);
    EXPECT_EQ(h.kind, Kind::Inline);
    EXPECT_EQ(h.length, 5u);
    h = dec::longValueHeader(singlePage);
    EXPECT_EQ(h.kind, Kind::SinglePage);
    EXPECT_EQ(h.length, 0x110u);
    EXPECT_EQ(h.pageRow, 0x2003u);
    h = dec::longValueHeader(chain);
    EXPECT_EQ(h.kind, Kind::Chain);
    EXPECT_EQ(h.length, 0x10000u);
    EXPECT_EQ(h.pageRow, 0x3001u);
    EXPECT_EQ(dec::longValueHeader(unknown).kind, Kind::Unknown);
}
