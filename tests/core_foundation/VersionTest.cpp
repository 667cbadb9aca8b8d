/*
 * Checks that Version turns a packed version number into dotted text, builds tool names from it,
 * and holds fixed fields for resources, help files and update checks; calls without a number use
 * the built-in 9000.
 */
#include "version/Version.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase
{
    int number;
    const char *text;
};

TEST(Version, VersionTextOfNumber)
{
    // The last three digits form a fourth field, shown only when nonzero: 10000 gives 0.0.010,
    // 10001 gives 0.0.010.001. The first two fields take one digit each, so 123456789 gives
    // 2.3.456.789.
    const VersionCase cases[] = {
        {9000, "0.0.009"},         {10000, "0.0.010"},         {10001, "0.0.010.001"},
        {999, "0.0.000.999"},      {1002003, "0.1.002.003"},   {1010000, "0.1.010"},
        {12345678, "1.2.345.678"}, {123456789, "2.3.456.789"}, {0, "0.0.000"},
    };
    const Version version;
    for (const VersionCase &c : cases) {
        EXPECT_EQ(version.calcVersionStr(c.number), QString::fromLatin1(c.text)) << c.number;
    }
    EXPECT_EQ(version.calcVersionStr(), QStringLiteral("0.0.009"));
}

TEST(Version, NamesAndFixedFields)
{
    const Version version;
    EXPECT_EQ(version.getName(), QStringLiteral("VorlinUsbDeviceRFTool_V0.0.009"));
    EXPECT_EQ(version.tool_name, version.getName());
    // The suffix is appended right after the version text, with no separator of its own.
    EXPECT_EQ(version.getName(9000, QStringLiteral(".exe")),
              QStringLiteral("VorlinUsbDeviceRFTool_V0.0.009.exe"));
    EXPECT_EQ(version.getName(10001), QStringLiteral("VorlinUsbDeviceRFTool_V0.0.010.001"));
    EXPECT_EQ(version.version, 9000);
    EXPECT_EQ(version.tool_build_time, QStringLiteral("2024-11-26 16:51:38"));
    EXPECT_EQ(version.res_file_path, QStringLiteral("res/file"));
    EXPECT_EQ(version.help_cn_file_name, QStringLiteral("Vorlin USB 设备 RF 测试工用户指南.pdf"));
    EXPECT_EQ(version.help_en_file_name,
              QStringLiteral("Vorlin Usb Device Rf Test Tool user's guide.pdf"));
    EXPECT_TRUE(version.update_http_url.startsWith(QStringLiteral("http://")));
    EXPECT_TRUE(version.update_http_url.endsWith(
        QStringLiteral("/software/version.php?api=1&name=VorlinMRfTool&ini=1")));
}

} // namespace
