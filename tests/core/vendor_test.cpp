// The vendor's web address: the one setting, as the notices and the About box show it.
#include "core/vendor.h"

#include <gtest/gtest.h>
#include <string>

using korvane::core::fullWebAddress;
using korvane::core::vendorHost;
using korvane::core::vendorWebAddress;

namespace {

struct AddressCase {
    const char *host;
    const char *full;
};

void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << '"' << c.host << '"';
}

std::string caseName(const testing::TestParamInfo<AddressCase> &info)
{
    static const char *const names[] = {"BareHost",     "Blanks", "TrailingSlash", "OwnScheme",
                                        "DoubledSlash", "Empty",  "OnlyBlanks"};
    return names[info.index];
}

class FullWebAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(FullWebAddress, EndsInOneSlashWithScheme)
{
    EXPECT_EQ(fullWebAddress(QString::fromUtf8(GetParam().host)).toStdString(), GetParam().full);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, FullWebAddress,
    testing::Values(AddressCase{"www.korvane.example", "http://www.korvane.example/"},
                    AddressCase{"  www.korvane.example ", "http://www.korvane.example/"},
                    AddressCase{"www.korvane.example/", "http://www.korvane.example/"},
                    AddressCase{"https://secure.example", "https://secure.example/"},
                    AddressCase{"http://www.korvane.example//", "http://www.korvane.example/"},
                    AddressCase{"", ""}, AddressCase{"   ", ""}),
    caseName);

// The build's setting, whatever it is, is a bare host name that the notices can show as it is and
// the About box as a web address.
TEST(Vendor, TheSettingIsABareHostName)
{
    const QString host = vendorHost();
    ASSERT_FALSE(host.isEmpty());
    EXPECT_EQ(host, host.trimmed());
    EXPECT_FALSE(host.contains(QLatin1Char('/'))) << host.toStdString();
    EXPECT_FALSE(host.contains(QLatin1Char(' '))) << host.toStdString();
    EXPECT_EQ(vendorWebAddress(), QStringLiteral("http://") + host + QLatin1Char('/'));
}

} // namespace
