/*
 * Tests how TestLimits judges a run against its limits, the wording of a failed verdict's detail,
 * and how LimitsFile writes, reads and refuses limits files and configuration files. The helpers
 * build one RunResult per kind of run: a Bluetooth receive, a 2.4G receive with its percentage, or
 * a transmit with or without an end report. Table tests then check the verdict, the limit it names
 * and its detail. ScopedLanguage swaps the global language for one test. Configuration tests reset
 * FaceConfig's defaults before and after, because those settings outlive a single test.
 */
#include "LimitsFile.h"
#include "TestLimits.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "rf_test/RunResult.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A count or RSSI left as nullopt stands for a value the board never reported, as in the "count
// missing" and "RSSI not read" cases.
RunResult btRx(std::optional<int> count, std::optional<int> rssi = std::nullopt)
{
    RunResult r;
    r.family = RunResult::Family::Bluetooth;
    r.mode = 1;
    r.rx_count = count;
    r.rssi_dbm = rssi;
    return r;
}

// The percentage is worked out here rather than by the judge, so 899 of 1000 gives 89.9, just
// under a 90 % minimum.
RunResult rf24gRx(int count, int target)
{
    RunResult r;
    r.family = RunResult::Family::Rf24g;
    r.mode = 3;
    r.rx_count = count;
    r.rx_target = target;
    // Multiplying by 100.0 keeps the arithmetic in double: integer division would turn 899 of 1000
    // into 89.
    r.rx_percent = count * 100.0 / target;
    return r;
}

// A transmission of packets asked for; the board reports their count with its end report.
RunResult tx(RunResult::Family family, int packets, std::optional<bool> end_report)
{
    RunResult r;
    r.family = family;
    r.mode = family == RunResult::Family::Bluetooth ? 0 : 2;
    // The packet count goes under the family's own parameter key; a count of 0 is the keep-sending
    // case, which the table expects to have no end-report limit.
    r.parameters.insert(QString::fromLatin1(family == RunResult::Family::Bluetooth
                                                ? FACE_I_BLUETOOTH_TX_PK_N
                                                : FACE_I_RF_24G_TX_COUNT),
                        packets);
    // An optional<bool> equals true only when it holds true, so tx_packets stays unset both for a
    // false report and for a missing one.
    if (end_report == true) {
        r.tx_packets = packets;
    }
    r.tx_end_report = end_report;
    return r;
}

// The language the verdict details are written in, for one test.
class ScopedLanguage
{
public:
    // The old pointer is saved before gol::language is pointed at this object's member, so the
    // object must outlive every judge call it covers.
    explicit ScopedLanguage(int model) : language(model), before(gol::language)
    {
        gol::language = &language;
    }
    // Restores the language that was set before; with copying deleted, it is restored exactly
    // once.
    ~ScopedLanguage() { gol::language = before; }
    ScopedLanguage(const ScopedLanguage &) = delete;
    ScopedLanguage &operator=(const ScopedLanguage &) = delete;

private:
    LanguageControl language;
    LanguageControl *const before;
};

// Expects 1500 packets and allows at most 30.8 % PER; the file tests also use it as the
// "unchanged" baseline.
TestLimits perLimits()
{
    TestLimits l;
    l.bt_rx_expected = 1500;
    l.bt_rx_max_per_percent = 30.8;
    return l;
}

// An empty failed_limit means no limit is named; it is compared as QString::fromLatin1, so ""
// matches an empty QString.
struct VerdictCase
{
    const char *name;
    RunResult run;
    TestLimits limits;
    Verdict::Kind kind;
    const char *failed_limit;
};

} // namespace

TEST(VerdictRules, TableOfResultsAndLimits)
{
    TestLimits min_count;
    min_count.bt_rx_min_count = 1000;
    TestLimits rssi_window;
    rssi_window.bt_rx_rssi_min = -70;
    rssi_window.bt_rx_rssi_max = -20;
    TestLimits all_bt = perLimits();
    all_bt.bt_rx_min_count = 1000;
    all_bt.bt_rx_rssi_min = -70;
    TestLimits percent;
    percent.rf24g_rx_min_percent = 90;
    TestLimits end_report;
    end_report.tx_end_report_required = true;
    // A PER limit without an expected count: judge treats it as no limit, while a limits file
    // holding it is refused.
    TestLimits per_without_expected;
    per_without_expected.bt_rx_max_per_percent = 30.8;

    // A count of 2000 would meet min_count, so these cases show that the run's outcome decides the
    // verdict regardless of the count.
    RunResult failed_run = btRx(2000);
    failed_run.outcome = RunResult::Outcome::Failed;
    failed_run.failed_step = QStringLiteral("LE Receiver Command");
    RunResult stopped_rx = btRx(1200);
    stopped_rx.outcome = RunResult::Outcome::Stopped;
    // A default RunResult with only its mode set; the table expects no limits to judge it, even
    // under all_bt.
    RunResult carrier;
    carrier.mode = 2;

    // When a run misses several limits, the verdict names the first in the judge's order: 900
    // packets at -80 dBm miss both the count and the RSSI minimum, yet only the count limit is
    // expected. An RSSI that was never read fails on the minimum.
    const VerdictCase cases[] = {
        {"no limits at all", btRx(5), {}, Verdict::Kind::NoLimits, ""},
        {"min count met exactly", btRx(1000), min_count, Verdict::Kind::Pass, ""},
        {"min count missed", btRx(999), min_count, Verdict::Kind::Fail, LIMIT_BT_RX_MIN_COUNT},
        {"count missing", btRx(std::nullopt), min_count, Verdict::Kind::Fail,
         LIMIT_BT_RX_MIN_COUNT},
        // 1500 packets, 30.8 %: 1038 received is PER 30.8 %, 1037 is 30.87 %.
        {"PER at the limit", btRx(1038), perLimits(), Verdict::Kind::Pass, ""},
        {"PER above the limit", btRx(1037), perLimits(), Verdict::Kind::Fail, LIMIT_BT_RX_MAX_PER},
        {"more received than expected", btRx(1600), perLimits(), Verdict::Kind::Pass, ""},
        {"PER without expected count is no limit", btRx(1), per_without_expected,
         Verdict::Kind::NoLimits, ""},
        {"RSSI inside window", btRx(10, -50), rssi_window, Verdict::Kind::Pass, ""},
        {"RSSI below window", btRx(10, -71), rssi_window, Verdict::Kind::Fail,
         LIMIT_BT_RX_RSSI_MIN},
        {"RSSI above window", btRx(10, -19), rssi_window, Verdict::Kind::Fail,
         LIMIT_BT_RX_RSSI_MAX},
        {"RSSI not read", btRx(10), rssi_window, Verdict::Kind::Fail, LIMIT_BT_RX_RSSI_MIN},
        {"first missed limit is named", btRx(900, -80), all_bt, Verdict::Kind::Fail,
         LIMIT_BT_RX_MIN_COUNT},
        {"Bluetooth limits do not judge 2.4G", rf24gRx(1, 1000), all_bt, Verdict::Kind::NoLimits,
         ""},
        {"2.4G percentage met", rf24gRx(900, 1000), percent, Verdict::Kind::Pass, ""},
        {"2.4G percentage missed", rf24gRx(899, 1000), percent, Verdict::Kind::Fail,
         LIMIT_24G_RX_MIN_PERCENT},
        {"Bluetooth end report came", tx(RunResult::Family::Bluetooth, 1000, true), end_report,
         Verdict::Kind::Pass, ""},
        {"Bluetooth end report missing", tx(RunResult::Family::Bluetooth, 1000, false), end_report,
         Verdict::Kind::Fail, LIMIT_TX_END_REPORT},
        {"2.4G end report missing", tx(RunResult::Family::Rf24g, 10, std::nullopt), end_report,
         Verdict::Kind::Fail, LIMIT_TX_END_REPORT},
        {"keep-sending transmit has no end report", tx(RunResult::Family::Bluetooth, 0, {}),
         end_report, Verdict::Kind::NoLimits, ""},
        {"carrier has no limits", carrier, all_bt, Verdict::Kind::NoLimits, ""},
        {"failed run fails without limits", failed_run, {}, Verdict::Kind::Fail, VERDICT_OUTCOME},
        {"failed run fails despite a good count", failed_run, min_count, Verdict::Kind::Fail,
         VERDICT_OUTCOME},
        {"stopped receive is judged on its count", stopped_rx, min_count, Verdict::Kind::Pass, ""},
    };
    for (const VerdictCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict v = c.limits.judge(c.run);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.failed_limit, QString::fromLatin1(c.failed_limit));
        // Only failures must carry a detail; verdicts of other kinds are not checked for one.
        if (v.kind == Verdict::Kind::Fail) {
            EXPECT_FALSE(v.detail.isEmpty());
        }
    }
}

TEST(VerdictRules, FailDetailTellsMeasuredAgainstLimit)
{
    // 1000 of 1500 received is a PER of 500/1500 = 33.33 %. One decimal, 33.3, already tells it
    // apart from 30.8.
    const ScopedLanguage english(LGM_EN);
    EXPECT_EQ(perLimits().judge(btRx(1000)).detail,
              QStringLiteral("PER 33.3 %, maximum 30.8 % (1000 of 1500 received)"));
}

// A detail shows the limit as it was set and the value with the digits that tell it apart from
// the limit, in the language the user reads.
TEST(VerdictRules, FailDetailTellsValueAndLimitApartInTheUsersLanguage)
{
    // Limits chosen so that the value and the limit differ only in later decimals, which forces
    // the detail to show more digits.
    TestLimits per = perLimits();
    per.bt_rx_max_per_percent = 30.85;
    TestLimits percent;
    percent.rf24g_rx_min_percent = 99.96;
    TestLimits close;
    close.rf24g_rx_min_percent = 50;
    struct Case
    {
        const char *name;
        int language;
        TestLimits limits;
        RunResult run;
        QString detail;
    };
    // 1037 of 1500 gives a PER of 30.867 %, shown as 30.87 against 30.85. 19990 of 20000 is 99.95
    // against 99.96. 49999 of 100000 is 49.999, which would round to 50, so the value and the
    // limit are both shown to three decimals.
    const Case cases[] = {
        {"PER 30.87 against 30.85", LGM_EN, per, btRx(1037),
         QStringLiteral("PER 30.87 %, maximum 30.85 % (1037 of 1500 received)")},
        {"percentage 99.95 against 99.96", LGM_EN, percent, rf24gRx(19990, 20000),
         QStringLiteral("received 99.95 %, minimum 99.96 %")},
        {"a value a hair below a whole limit", LGM_EN, close, rf24gRx(49999, 100000),
         QStringLiteral("received 49.999 %, minimum 50.000 %")},
        {"in Chinese", LGM_CN, per, btRx(1037),
         QStringLiteral("误包率 30.87 %，最大 30.85 %（收到 1037 / 1500）")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own language, and the language is restored at the end of each loop
        // pass.
        const ScopedLanguage language(c.language);
        EXPECT_EQ(c.limits.judge(c.run).detail, c.detail);
    }
}

class LimitsFileTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// Every digit survives a save and a load, and saving again writes the same bytes.
TEST_F(LimitsFileTest, SaveAndLoadGiveTheSameLimits)
{
    // The fractional values test full precision: the file must keep every digit of a double, not a
    // rounded form.
    TestLimits saved = perLimits();
    saved.bt_rx_max_per_percent = 30.123456789012345;
    saved.bt_rx_rssi_min = -70;
    saved.rf24g_rx_min_percent = 0.1 + 0.2; // 0.30000000000000004
    saved.tx_end_report_required = true;
    ASSERT_TRUE(LimitsFile::save(path("l.limits"), saved));

    TestLimits loaded;
    loaded.bt_rx_min_count = 5; // not set in the file's limits: cleared by its empty value
    ASSERT_TRUE(LimitsFile::load(path("l.limits"), loaded));
    EXPECT_EQ(loaded, saved);
    // Saving the loaded limits again must give the same bytes, so the writer's output depends only
    // on the values.
    ASSERT_TRUE(LimitsFile::save(path("again.limits"), loaded));
    QFile a(path("l.limits")), b(path("again.limits"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    EXPECT_EQ(bytes, b.readAll());
    EXPECT_TRUE(bytes.contains("LIMIT_24G_RX_MIN_PERCENT=0.30000000000000004\n")) << bytes.data();
}

TEST_F(LimitsFileTest, FileBesideTheSettingsFile)
{
    // The limits file takes the settings file's name with its suffix changed to .limits.
    EXPECT_EQ(LimitsFile::pathBeside(path("VorlinUsbDeviceRFTool.temp")),
              path("VorlinUsbDeviceRFTool.limits"));
    TestLimits limits = perLimits();
    FileProblem problem;
    // A missing file fails with FILE_MISSING and leaves the limits it was given untouched.
    EXPECT_FALSE(LimitsFile::load(path("missing.limits"), limits, &problem));
    EXPECT_STREQ(problem.reason_key, view_str::FILE_MISSING_STR);
    EXPECT_EQ(limits, perLimits());
}

// Comments, blank lines, CR LF line ends, blanks around the "=" and a UTF-8 byte-order mark
// are all fine.
TEST_F(LimitsFileTest, WrittenByHandTheFileStillReads)
{
    QFile f(path("hand.limits"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opens with a UTF-8 byte-order mark and includes a UTF-8 é in a comment. The empty RSSI_MAX
    // value clears the -10 set below. The last line has no line end.
    f.write("\xEF\xBB\xBFLIMIT_BT_RX_MIN_COUNT = 1400\r\n"
            "# line 3, caf\xC3\xA9\r\n"
            "\r\n"
            "LIMIT_24G_RX_MIN_PERCENT=92.5\r\n"
            "LIMIT_BT_RX_RSSI_MAX=\r\n"
            "LIMIT_TX_END_REPORT=1");
    f.close();
    TestLimits limits;
    limits.bt_rx_rssi_max = -10;
    FileProblem problem;
    ASSERT_TRUE(LimitsFile::load(path("hand.limits"), limits, &problem))
        << problem.text(LanguageControl(LGM_EN)).toStdString();
    EXPECT_EQ(limits.bt_rx_min_count, 1400);
    EXPECT_EQ(limits.rf24g_rx_min_percent, 92.5);
    EXPECT_FALSE(limits.bt_rx_rssi_max);
    EXPECT_TRUE(limits.tx_end_report_required);
}

// A limits file that does not say exactly what limits apply is refused whole, with its line
// and the reason, and the limits stay as they were: never "no limits" in its place.
TEST_F(LimitsFileTest, BadFilesAreRefusedWithTheirLineAndReason)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        int line;
        const char *reason;
    } cases[] = {
        {"letters", "LIMIT_BT_RX_MIN_COUNT=abc\n", 1, view_str::FILE_NOT_INTEGER_STR},
        {"misspelt key", "LIMIT_BT_RX_MIN_COUNT=1\nLIMIT_BT_RX_MIN_CUONT=5\n", 2,
         view_str::FILE_UNKNOWN_KEY_STR},
        {"setting of the window", "LANGUAGE=1\n", 1, view_str::FILE_UNKNOWN_KEY_STR},
        {"thousands separator", "LIMIT_BT_RX_MIN_COUNT=1,000\n", 1, view_str::FILE_NOT_INTEGER_STR},
        {"percent sign", "LIMIT_24G_RX_MIN_PERCENT=80%\n", 1, view_str::LIMIT_NOT_NUMBER_STR},
        {"decimal comma", "LIMIT_24G_RX_MIN_PERCENT=80,5\n", 1, view_str::LIMIT_NOT_NUMBER_STR},
        {"exponent", "LIMIT_24G_RX_MIN_PERCENT=1e2\n", 1, view_str::LIMIT_NOT_NUMBER_STR},
        {"beyond int", "LIMIT_BT_RX_MIN_COUNT=99999999999\n", 1, view_str::FILE_OUT_OF_RANGE_STR},
        {"beyond a count", "LIMIT_BT_RX_MIN_COUNT=65536\n", 1, view_str::FILE_OUT_OF_RANGE_STR},
        {"percent over 100", "LIMIT_BT_RX_EXPECTED=1500\nLIMIT_BT_RX_MAX_PER=100.5\n", 2,
         view_str::FILE_OUT_OF_RANGE_STR},
        {"nan", "LIMIT_BT_RX_EXPECTED=1500\nLIMIT_BT_RX_MAX_PER=nan\n", 2,
         view_str::LIMIT_NOT_NUMBER_STR},
        {"-inf", "LIMIT_BT_RX_RSSI_MIN=-inf\n", 1, view_str::FILE_NOT_INTEGER_STR},
        {"PER without expected count", "LIMIT_BT_RX_EXPECTED=\n# PER\nLIMIT_BT_RX_MAX_PER=30.8\n",
         3, view_str::LIMIT_PER_NEEDS_EXPECTED_STR},
        {"inverted RSSI window", "LIMIT_BT_RX_RSSI_MAX=-80\nLIMIT_BT_RX_RSSI_MIN=-40\n", 2,
         view_str::LIMIT_RSSI_INVERTED_STR},
        {"end report 2", "LIMIT_TX_END_REPORT=2\n", 1, view_str::FILE_NOT_FLAG_STR},
        {"no key=value", "LIMIT_BT_RX_MIN_COUNT 5\n", 1, view_str::FILE_NO_SETTING_STR},
        {"Latin-1 byte in a comment", "LIMIT_BT_RX_MIN_COUNT=5\n# caf\xE9\n", 2,
         view_str::FILE_NOT_UTF8_STR},
        {"UTF-16", QByteArray("\xFF\xFEL\0I\0M\0", 8), 0, view_str::FILE_UTF16_STR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("bad.limits");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // Each case starts from perLimits so that the equality check below proves a refused file
        // changes nothing.
        TestLimits limits = perLimits();
        FileProblem problem;
        EXPECT_FALSE(LimitsFile::load(file, limits, &problem));
        EXPECT_EQ(limits, perLimits());
        EXPECT_EQ(problem.path, file);
        EXPECT_EQ(problem.line, c.line);
        EXPECT_STREQ(problem.reason_key, c.reason);
    }
}

// Configuration files: limits ride along as extra lines, which the settings store leaves to
// the limits.
TEST_F(LimitsFileTest, ConfigurationFilesOldAndNewStillLoad)
{
    // The settings store's values are shared, so they are reset to keep other tests' values out of
    // the saved files.
    FaceConfig::resetToDefaults();
    FaceConfig cfg;
    cfg.setIntCfg(FACE_I_USB_VID, 0x1234);
    const QString old_file = path("old.ini");
    ASSERT_TRUE(cfg.saveConfig(old_file));
    const QString with_limits = path("new.ini");
    TestLimits saved = perLimits();
    // The limit lines are passed to saveConfig as extra lines appended to the settings.
    ASSERT_TRUE(cfg.saveConfig(with_limits, nullptr, LimitsFile::configLines(saved)));

    // The settings store reads the new file as before.
    FaceConfig::resetToDefaults();
    // lost_lines of 0 means the settings store did not count the limit lines as lost.
    const ConfigReadReport report = cfg.readConfig(with_limits);
    ASSERT_TRUE(report.read);
    EXPECT_EQ(report.lost_lines, 0);
    EXPECT_EQ(cfg.getIntCfg(FACE_I_USB_VID), 0x1234);
    const QString resaved = path("resaved.ini");
    ASSERT_TRUE(cfg.saveConfig(resaved));
    QFile a(old_file), b(resaved);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The file saved after reading the new one matches the old file byte for byte, so the limit
    // lines did not turn into settings keys.
    EXPECT_EQ(a.readAll(), b.readAll()) << "the settings file keeps its keys";

    TestLimits loaded;
    ASSERT_TRUE(LimitsFile::loadFromConfig(with_limits, loaded));
    EXPECT_EQ(loaded, saved);

    // An old file (no limit lines) loads and leaves the limits as they were.
    TestLimits kept = perLimits();
    kept.tx_end_report_required = true;
    TestLimits after = kept;
    // No limit lines means no change, not even to tx_end_report_required.
    ASSERT_TRUE(LimitsFile::loadFromConfig(old_file, after));
    EXPECT_EQ(after, kept);

    // A bad limit line is refused with its line; a settings line that is not UTF-8 is the
    // settings store's business.
    QFile f(with_limits);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The Latin-1 byte is in a settings line, which loadFromConfig leaves alone; the refusal comes
    // from the second appended line, the percentage with a percent sign.
    f.write("USB_DEV=caf\xE9\nLIMIT_24G_RX_MIN_PERCENT=95%\n");
    f.close();
    FileProblem problem;
    after = kept;
    EXPECT_FALSE(LimitsFile::loadFromConfig(with_limits, after, &problem));
    EXPECT_EQ(after, kept);
    EXPECT_EQ(problem.line, 37 + 7 + 2);
    EXPECT_STREQ(problem.reason_key, view_str::LIMIT_NOT_NUMBER_STR);
    // Reset again so the settings read here do not reach later tests.
    FaceConfig::resetToDefaults();
}
