#include "LineDbConfig.h"
#include "language/view_str.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The line database file is taken whole or not at all: a line that does not say where the
// records go is refused with its line and reason, and no upload starts.
TEST(LineDbConfigFile, BadLinesAreRefusedWithTheirLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.linedb"));
    const struct
    {
        const char *name;
        QByteArray bytes;
        int line; // 0: accepted
        const char *reason;
    } cases[] = {
        {"port 0", "LINE_DB_HOST=db\nLINE_DB_PORT=0\n", 2, view_str::FILE_OUT_OF_RANGE_STR},
        {"port of letters", "LINE_DB_PORT=pg\n", 1, view_str::FILE_NOT_INTEGER_STR},
        {"misspelt key", "LINE_DB_HOTS=db\n", 1, view_str::FILE_UNKNOWN_KEY_STR},
        {"empty port is the default", "# line 3\nLINE_DB_HOST=db\nLINE_DB_PORT=\n", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        FileProblem problem;
        const std::optional<LineDbConfig> loaded = LineDbConfig::load(path, &problem);
        if (c.reason == nullptr) {
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded->host, QStringLiteral("db"));
            EXPECT_EQ(loaded->port, 5432);
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(problem.path, path);
        EXPECT_EQ(problem.line, c.line);
        EXPECT_STREQ(problem.reason_key, c.reason);
    }
}

} // namespace
