#include "results/ResultsCenter.h"
#include "GuiContext.h"
#include "LimitsFile.h"
#include "RecordSamples.h"
#include "ResultStore.h"
#include "SweepFile.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "results/ResultsWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ResultsCenterTest : public ::testing::Test
{
protected:
    void SetUp() override { GuiContext::reset(); }
    void TearDown() override { GuiContext::reset(); }

    ResultsCenter::Paths paths() const
    {
        return {dir.filePath(QStringLiteral("db/results.sqlite")),
                dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.limits")),
                dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.linedb")),
                dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.sweep"))};
    }

    QTemporaryDir dir;
    QWidget window;
};

} // namespace

TEST_F(ResultsCenterTest, DefaultFilesSitBesideTheSettingsFile)
{
    const auto p =
        ResultsCenter::defaultPaths(dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.temp")));
    EXPECT_EQ(p.limits_file, paths().limits_file);
    EXPECT_EQ(p.line_db_file, paths().line_db_file);
    EXPECT_EQ(p.sweep_file, paths().sweep_file);
    EXPECT_EQ(p.database, ResultStore::defaultPath());
}

TEST_F(ResultsCenterTest, RunIsJudgedStoredThenAnnounced)
{
    TestLimits limits;
    limits.bt_rx_min_count = 1450;
    ASSERT_TRUE(LimitsFile::save(paths().limits_file, limits));

    ResultsCenter center(paths(), &window);
    center.open();
    EXPECT_EQ(center.limits(), limits) << "limits read from their file";

    // The record is already in the database when recorded() is emitted.
    QVector<int> stored_at_signal;
    QObject::connect(&center, &ResultsCenter::recorded, [&](const ResultRecord &r) {
        ResultStore check(paths().database);
        EXPECT_TRUE(check.open());
        RecordFilter f;
        f.mac = r.run.mac;
        stored_at_signal << check.records(f).size();
    });
    QSignalSpy recorded(&center, &ResultsCenter::recorded);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    center.recordRun(RecordSamples::btReceive(QStringLiteral("AA:01"), 1400, now).run);
    center.recordRun(RecordSamples::btReceive(QStringLiteral("AA:02"), 1490, now).run);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 2; }));
    const auto low = recorded[0][0].value<ResultRecord>();
    const auto high = recorded[1][0].value<ResultRecord>();
    EXPECT_EQ(low.verdict.kind, Verdict::Kind::Fail);
    EXPECT_EQ(low.verdict.failed_limit, QStringLiteral("LIMIT_BT_RX_MIN_COUNT"));
    EXPECT_EQ(high.verdict.kind, Verdict::Kind::Pass);
    EXPECT_EQ(stored_at_signal, QVector<int>({1, 1}));
    ResultStore check(paths().database);
    ASSERT_TRUE(check.open());
    EXPECT_EQ(check.queuedCount(), 0) << "no line database configured";
}

// A record the database refuses is reported, not swallowed: recordFailed() with the reason.
TEST_F(ResultsCenterTest, RefusedRecordIsReported)
{
    QFile foreign(paths().database);
    QDir().mkpath(QFileInfo(foreign).absolutePath());
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a database\n");
    foreign.close();
    ResultsCenter center(paths(), &window);
    center.open();
    QSignalSpy failed(&center, &ResultsCenter::recordFailed);
    QSignalSpy recorded(&center, &ResultsCenter::recorded);
    center.recordRun(
        RecordSamples::btReceive(QStringLiteral("AA:05"), 1, QDateTime::currentDateTimeUtc()).run);
    ASSERT_TRUE(failed.wait());
    EXPECT_FALSE(failed[0][1].toString().isEmpty());
    EXPECT_EQ(recorded.size(), 0);
}

TEST_F(ResultsCenterTest, LimitsTravelWithConfigurationFiles)
{
    ResultsCenter center(paths(), &window);
    center.open();
    TestLimits limits;
    limits.rf24g_rx_min_percent = 95;
    ASSERT_TRUE(center.setLimits(limits));
    const QString ini = dir.filePath(QStringLiteral("a.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("LANGUAGE=1\n");
    f.close();
    ASSERT_TRUE(center.saveLimitsToConfig(ini));

    ASSERT_TRUE(center.setLimits({}));
    ASSERT_TRUE(center.loadLimitsFromConfig(ini));
    EXPECT_EQ(center.limits(), limits);
    TestLimits in_file;
    ASSERT_TRUE(LimitsFile::load(paths().limits_file, in_file));
    EXPECT_EQ(in_file, limits) << "loaded limits are kept for the next start";
}

TEST_F(ResultsCenterTest, SweepSettingsComeFromTheirFileAndGoBackToIt)
{
    SweepSettings saved;
    saved.enabled = true;
    saved.rf24g_channels = QStringLiteral("0,40,78");
    ASSERT_TRUE(SweepFile::save(paths().sweep_file, saved));
    ResultsCenter center(paths(), &window);
    center.open();
    EXPECT_EQ(center.sweep(), saved);

    SweepSettings changed = saved;
    changed.enabled = false;
    changed.dwell_ms = 400;
    ASSERT_TRUE(center.setSweep(changed));
    SweepSettings read;
    ASSERT_TRUE(SweepFile::load(paths().sweep_file, read));
    EXPECT_EQ(read, changed);
}

TEST_F(ResultsCenterTest, MenuOpensTheHistoryInTheCurrentLanguage)
{
    QMenuBar bar;
    ResultsCenter center(paths(), &window);
    center.open();
    center.addMenu(&bar);
    EXPECT_FALSE(QFile::exists(paths().database)) << "created at the first record only";
    const auto menus = bar.findChildren<QMenu *>();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->title(), gol::text(view_str::RES_MENU_STR));
    ASSERT_EQ(menus[0]->actions().size(), 3);
    gol::language->setModel(LGM_EN);
    center.reflashView();
    EXPECT_EQ(menus[0]->title(), QStringLiteral("Results"));
    EXPECT_EQ(menus[0]->actions()[0]->text(), QStringLiteral("Results history"));
    EXPECT_EQ(menus[0]->actions()[2]->text(), QStringLiteral("Channel sweep"));

    QSignalSpy recorded(&center, &ResultsCenter::recorded);
    center.recordRun(
        RecordSamples::btReceive(QStringLiteral("AA:03"), 1, QDateTime::currentDateTimeUtc()).run);
    ASSERT_TRUE(recorded.wait());
    menus[0]->actions()[0]->trigger();
    auto *history = window.findChild<ResultsWindow *>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->windowTitle(), QStringLiteral("Test Results"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->shownRecords().size() == 1; }));
    center.recordRun(
        RecordSamples::btReceive(QStringLiteral("AA:04"), 1, QDateTime::currentDateTimeUtc()).run);
    EXPECT_TRUE(QTest::qWaitFor([&] { return history->shownRecords().size() == 2; }))
        << "an open history shows new records";
}
