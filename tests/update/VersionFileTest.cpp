/*
 * Checks VersionFile::parse, which reads the version, fileurl and deburl values out of a version
 * file's lines. It also checks VersionFile::decode, which turns downloaded bytes into text by the
 * charset the server declared. Each table row names its rule through SCOPED_TRACE, so a failure
 * shows which case broke.
 */
#include "update/VersionFile.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    const char *text;
    int version;
    const char *url;
    const char *deb_url;
};

const Case kCases[] = {
    {"plain", "version=10000\nfileurl=http://h/p.zip\n", 10000, "http://h/p.zip", ""},
    {"blanks and CR LF", "version = 9000\r\nfileurl = http://h/p.zip \r\n", 9000, "http://h/p.zip",
     ""},
    {"version line without = does not stop a later one", "version\nversion=10000\nfileurl=u", 10000,
     "u", ""},
    {"failed conversion keeps looking", "version=abc\nversion=10000\nfileurl=u", 10000, "u", ""},
    {"fileurl containing 'version' before the version line",
     "fileurl=http://h/version2/p.zip\nversion=10000\n", 10000, "", ""},
    {"fileurl containing 'version' after the version line",
     "version=10000\nfileurl=http://h/version2/p.zip\n", 10000, "http://h/version2/p.zip", ""},
    {"= as first character", "=version 10000\nfileurl=u", -1, "u", ""},
    {"= as first character of fileurl", "version=1\n=fileurl u", 1, "", ""},
    {"first version line wins", "version=10000\nversion=20000\nfileurl=u", 10000, "u", ""},
    {"empty fileurl keeps looking", "version=10000\nfileurl=\nfileurl=http://h/b.zip", 10000,
     "http://h/b.zip", ""},
    {"keys are case-sensitive", "Version=10000\nFileURL=u", -1, "", ""},
    {"text after the first =", "version=1=2\nfileurl=a=b", -1, "a=b", ""},
    {"one line holds both", "version=10000 fileurl=x", -1, "", ""},
    {"explicit sign", "version=+10000", 10000, "", ""},
    {"out of range", "version=99999999999", -1, "", ""},
    {"key anywhere in the line", "my_version_number=7\nthe_fileurl: x = u", 7, "u", ""},
    {"empty", "", -1, "", ""},
    {"deburl after both", "version=10000\nfileurl=u\ndeburl=http://h/p.deb", 10000, "u",
     "http://h/p.deb"},
    {"deburl first", "deburl = d\nversion=10000\nfileurl=u", 10000, "u", "d"},
    {"a deburl line is no fileurl line", "version=1\ndeburl=x\nfileurl=u", 1, "u", "x"},
    {"a fileurl line is no deburl line", "version=1\nfileurl=http://h/deburl.zip", 1,
     "http://h/deburl.zip", ""},
};

} // namespace

TEST(VersionFile, ParsesLinesByTheirRules)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const VersionFile file = VersionFile::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(file.version, c.version);
        EXPECT_EQ(file.url, QString::fromUtf8(c.url));
        EXPECT_EQ(file.deb_url, QString::fromUtf8(c.deb_url));
    }
}

TEST(VersionFile, DecodesByDeclaredCharset)
{
    struct Decode
    {
        QByteArray body;
        QByteArray charset;
        QString text;
    };
    // An empty charset reads the bytes as UTF-8, and the last row shows an unknown charset giving
    // the same result as that UTF-8 reading.
    const Decode cases[] = {
        {"caf\xc3\xa9", "", QStringLiteral("café")},
        {"caf\xe9", "iso-8859-1", QStringLiteral("café")},
        {"\xb2\xe2\xca\xd4", "gbk", QStringLiteral("测试")},
        {"caf\xc3\xa9", "x-no-such-charset", QStringLiteral("café")},
    };
    for (const Decode &d : cases) {
        SCOPED_TRACE(d.charset.constData());
        EXPECT_EQ(VersionFile::decode(d.body, d.charset), d.text);
    }
}
