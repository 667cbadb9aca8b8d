#include "GrantRule.h"

#include "RfToolGrant.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only two ids of exactly four hexadecimal digits make a rule; they are written in lower case,
// as udev compares them with the sysfs text.
TEST(GrantRule, TakesOnlyTwoIdsOfFourHexadecimalDigits)
{
    struct Case
    {
        const char *vendor;
        const char *product;
        const char *file_name; // null: refused
    };
    const Case cases[] = {
        {"1209", "0001", "70-vorlin-rftool-1209-0001.rules"},
        {"ABCD", "eF09", "70-vorlin-rftool-abcd-ef09.rules"},
        {"209", "0001", nullptr},
        {"12090", "0001", nullptr},
        {"", "0001", nullptr},
        {"0x12", "0001", nullptr},
        {"12 9", "0001", nullptr},
        {"-123", "0001", nullptr},
        {"+123", "0001", nullptr},
        {"1209", "000g", nullptr},
        {"1209", "../x", nullptr},
        {"1209", "00\n1", nullptr},
        {"12\"9", "0001", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " " + c.product);
        const std::optional<GrantRule> rule = GrantRule::fromIds(c.vendor, c.product);
        ASSERT_EQ(rule.has_value(), c.file_name != nullptr);
        if (rule) {
            EXPECT_EQ(rule->fileName(), c.file_name);
        }
    }
}

// The rule gives the board to the user at the seat and to the group plugdev, matched on the
// hidraw node's USB ids; the package's own rule is the same text.
TEST(GrantRule, RuleMatchesTheBoardsHidrawNodesForSeatAndGroup)
{
    const std::optional<GrantRule> rule = GrantRule::fromIds("1A2B", "3c4d");
    ASSERT_TRUE(rule);
    const std::string text = rule->text();
    EXPECT_NE(text.find("\nSUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1a2b\", "
                        "ATTRS{idProduct}==\"3c4d\", TAG+=\"uaccess\", GROUP=\"plugdev\", "
                        "MODE=\"0660\"\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find('@'), std::string::npos) << "a marker was left: " << text;
    QFile package_rule(QStringLiteral(RFTOOL_SOURCE_DIR "/packaging/linux/udev.rules.in"));
    ASSERT_TRUE(package_rule.open(QIODevice::ReadOnly));
    EXPECT_EQ(package_rule.readAll()
                  .replace("@VENDOR_ID@", "1a2b")
                  .replace("@PRODUCT_ID@", "3c4d")
                  .toStdString(),
              text);
}

// The file appears whole (a hidden temporary renamed over it), with mode 0644, in folders made
// as needed; a second grant replaces what is there.
TEST(GrantRule, WritesTheRuleFileInOneStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("etc/udev/rules.d"));
    const QString path = folder + QStringLiteral("/70-vorlin-rftool-1209-0001.rules");
    const std::optional<GrantRule> rule = GrantRule::fromIds("1209", "0001");
    ASSERT_TRUE(rule);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::string error;
        ASSERT_TRUE(rule->writeInto(folder.toStdString(), error)) << error;
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll().toStdString(), rule->text());
        written.close();
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // What the next grant finds: some other text.
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write("an older rule\n");
    }
}

TEST(GrantRule, AFolderThatCannotBeMadeIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("udev")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::optional<GrantRule> rule = GrantRule::fromIds("1209", "0001");
    ASSERT_TRUE(rule);
    std::string error;
    EXPECT_FALSE(
        rule->writeInto(dir.filePath(QStringLiteral("udev/rules.d")).toStdString(), error));
    EXPECT_NE(error.find("udev/rules.d"), std::string::npos) << error;
}

struct HelperRun
{
    int exit_code = -1;
    QString out;
    QString err;
};

HelperRun runHelper(const QStringList &arguments, const QString &as_program = QString())
{
    QProcess helper;
    if (as_program.isEmpty()) {
        helper.start(QStringLiteral(RFTOOL_GRANT_HELPER_FILE), arguments);
    } else {
        helper.start(as_program, arguments);
    }
    HelperRun run;
    if (!helper.waitForFinished(60000) || helper.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    run.exit_code = helper.exitCode();
    run.out = QString::fromLocal8Bit(helper.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(helper.readAllStandardError());
    return run;
}

// The privileged helper refuses everything but two ids, before it looks at anything else:
// usage status 2, nothing done.
TEST(GrantHelper, RefusesAnythingButTwoIds)
{
    const QStringList refused[] = {
        {},
        {QStringLiteral("1209")},
        {QStringLiteral("1209"), QStringLiteral("0001"), QStringLiteral("0002")},
        {QStringLiteral("--help")},
        {QStringLiteral("--folder=/tmp"), QStringLiteral("1209")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("0001")},
        {QStringLiteral("1209"), QStringLiteral("../../x")},
        {QStringLiteral("0x12"), QStringLiteral("0001")},
        {QStringLiteral("1209"), QStringLiteral("1; rm")},
    };
    for (const QStringList &arguments : refused) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const HelperRun run = runHelper(arguments);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage:"))) << run.err.toStdString();
    }
}

// Two good ids from a user who is not root: refused, nothing written. As root the check runs
// as user nobody (root would write the machine's rules).
TEST(GrantHelper, WritesNothingUnlessRoot)
{
    const QStringList ids{QStringLiteral("1209"), QStringLiteral("0001")};
    HelperRun run;
    if (::geteuid() != 0) {
        run = runHelper(ids);
    } else {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            GTEST_SKIP() << "running as root without setpriv";
        }
        run =
            runHelper(QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"),
                                  QStringLiteral(RFTOOL_GRANT_HELPER_FILE)} +
                          ids,
                      setpriv);
    }
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("must run as root"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

} // namespace
