/*
 * Exercises ResultsCenter, which reads its side files (limits, line database, sweep, station and
 * log-pane settings) beside a settings file, judges each run against the limits, stores it in a
 * result database and then emits recorded() or recordFailed(). Each test writes the files it needs
 * into a fresh temporary directory and builds a center over the paths from paths(), parented to a
 * plain widget. open() must be called before querying the center, because that is where the files
 * are read and their problems collected. Recording finishes through the event loop, so results are
 * observed with QSignalSpy and waits rather than checked right after recordRun().
 */
#include "results/ResultsCenter.h"
#include "GuiContext.h"
#include "LimitsFile.h"
#include "LogPaneFile.h"
#include "NonRegularFiles.h"
#include "RecordSamples.h"
#include "ResultStore.h"
#include "StationFile.h"
#include "SweepFile.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "results/LimitsDialog.h"
#include "results/RecordTableModel.h"
#include "results/ResultsWindow.h"
#include "results/SerialEntry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture, so the temporary directory and everything written into it are
// new every time. The widget parents the center, and windows the center opens are later found as
// its children.
class ResultsCenterTest : public ::testing::Test
{
protected:
    // Resetting on both sides keeps shared state, such as the English language model several tests
    // switch to, from carrying into the next test. The menu test relies on this, since it compares
    // titles in the default language before switching.
    void SetUp() override { GuiContext::reset(); }
    void TearDown() override { GuiContext::reset(); }

    // The order matches the aggregate order of ResultsCenter::Paths: database, limits, line
    // database, sweep, station, log panes. Every call yields the same strings, so tests compare
    // against a fresh call. The database sits in a db subfolder that does not exist until
    // something creates it.
    ResultsCenter::Paths paths() const
    {
        return {dir.filePath(QStringLiteral("db/results.sqlite")),
                dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.limits")),
                dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.linedb")),
                dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.sweep")),
                dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.station")),
                dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.logs"))};
    }

    QTemporaryDir dir;
    QWidget window;
};

} // namespace

// The side files take the settings file's base name with their own suffixes. The database is the
// exception: it comes from ResultStore::defaultPath() rather than the settings file's directory.
TEST_F(ResultsCenterTest, DefaultFilesSitBesideTheSettingsFile)
{
    const auto p =
        ResultsCenter::defaultPaths(dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.temp")));
    EXPECT_EQ(p.limits_file, paths().limits_file);
    EXPECT_EQ(p.line_db_file, paths().line_db_file);
    EXPECT_EQ(p.sweep_file, paths().sweep_file);
    EXPECT_EQ(p.log_pane_file, paths().log_pane_file);
    EXPECT_EQ(p.database, ResultStore::defaultPath());
}

// The log panes' entry limit: a whole number in range is taken, anything else keeps the
// default and is named with its line and reason.
TEST_F(ResultsCenterTest, LogPaneEntriesComeFromTheirFile)
{
    // entries is the expected limit, and problem is the expected reason key, or null when the file
    // must be accepted. The accepted 100 and 1000000 next to the refused 99 and 1000001 pin the
    // range as inclusive on both ends. An unknown key rejects the whole file, so the valid 300
    // beside it is not taken.
    const struct
    {
        const char *content;
        int entries;
        const char *problem;
    } cases[] = {
        {"LOG_PANE_ENTRIES=250\n", 250, nullptr},
        {"# panes\nLOG_PANE_ENTRIES=1000000\n", 1000000, nullptr},
        {"LOG_PANE_ENTRIES=100\n", 100, nullptr},
        {"LOG_PANE_ENTRIES=99\n", LogPaneFile::DEFAULT_ENTRIES, view_str::FILE_OUT_OF_RANGE_STR},
        {"LOG_PANE_ENTRIES=1000001\n", LogPaneFile::DEFAULT_ENTRIES,
         view_str::FILE_OUT_OF_RANGE_STR},
        {"LOG_PANE_ENTRIES=many\n", LogPaneFile::DEFAULT_ENTRIES, view_str::FILE_NOT_INTEGER_STR},
        {"LOG_PANE_ENTRIES=300\nLOG_PANE_LINES=300\n", LogPaneFile::DEFAULT_ENTRIES,
         view_str::FILE_UNKNOWN_KEY_STR},
    };
    // Each case truncates the same file and builds a new center, so problems from an earlier case
    // cannot pile up.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        QFile file(paths().log_pane_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        ResultsCenter center(paths(), &window);
        center.open();
        EXPECT_EQ(center.logPaneEntries(), c.entries);
        if (c.problem == nullptr) {
            EXPECT_TRUE(center.fileProblems().isEmpty());
        } else {
            ASSERT_EQ(center.fileProblems().size(), 1);
            EXPECT_EQ(center.fileProblems()[0].path, paths().log_pane_file);
            EXPECT_STREQ(center.fileProblems()[0].reason_key, c.problem);
        }
    }
}

// With a minimum count of 1450, the run at 1400 must fail and name LIMIT_BT_RX_MIN_COUNT as the
// failed limit, while the run at 1490 passes.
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
    // This slot opens its own ResultStore and counts the records for the run's MAC while the
    // signal is being delivered. Getting 1 for both runs proves the store is written before
    // recorded() goes out.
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
    // qWaitFor spins the event loop until both signals have arrived; recordRun() returns before
    // the record is done.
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
    // mkpath is needed because the db subfolder does not exist in a fresh directory. Plain text at
    // the database path makes the store refuse the record.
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
    // The reason travels as the signal's second argument and must not be empty. recorded() must
    // never fire for the refused run.
    EXPECT_FALSE(failed[0][1].toString().isEmpty());
    EXPECT_EQ(recorded.size(), 0);
}

// The limits are written as configuration lines after an unrelated key. They are then reset to
// defaults, so the load has to restore them from the ini and not from memory. Loading from the
// configuration also rewrites the limits file.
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
    f.write("LANGUAGE=1\n" + center.limitsConfigLines());
    f.close();

    ASSERT_TRUE(center.setLimits({}));
    ASSERT_TRUE(center.loadLimitsFromConfig(ini));
    EXPECT_EQ(center.limits(), limits);
    TestLimits in_file;
    ASSERT_TRUE(LimitsFile::load(paths().limits_file, in_file));
    EXPECT_EQ(in_file, limits) << "loaded limits are kept for the next start";
}

// Files beside the settings file that cannot be used are left alone and named, each with its
// reason; the start goes on without them. A missing file is no problem.
TEST_F(ResultsCenterTest, UnusableSideFilesAreNamedAndLeftAlone)
{
    QFile limits(paths().limits_file);
    ASSERT_TRUE(limits.open(QIODevice::WriteOnly));
    limits.write("LIMIT_BT_RX_MIN_COUNT=1400\nLIMIT_BT_RX_MIN_COUNT=abc\n");
    limits.close();
    // A FIFO can block on open and an endless device never reaches its end, so the center has to
    // refuse files that are not regular before reading them.
    if (NonRegularFiles::exist) {
        ASSERT_TRUE(NonRegularFiles::makeFifo(paths().sweep_file));
        ASSERT_TRUE(NonRegularFiles::linkEndlessDevice(paths().line_db_file));
    } else {
        // Folders are no regular files either.
        ASSERT_TRUE(QDir().mkpath(paths().sweep_file));
        ASSERT_TRUE(QDir().mkpath(paths().line_db_file));
    }

    ResultsCenter center(paths(), &window);
    center.open();
    EXPECT_EQ(center.limits(), TestLimits());
    EXPECT_EQ(center.sweep(), SweepSettings());
    const QVector<FileProblem> problems = center.fileProblems();
    // The problems come in this order: limits, then sweep, then line database. The test pins that
    // order.
    ASSERT_EQ(problems.size(), 3);
    EXPECT_EQ(problems[0].path, paths().limits_file);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_STREQ(problems[0].reason_key, view_str::FILE_NOT_INTEGER_STR);
    EXPECT_EQ(problems[1].path, paths().sweep_file);
    EXPECT_STREQ(problems[1].reason_key, view_str::FILE_NOT_REGULAR_STR);
    EXPECT_EQ(problems[2].path, paths().line_db_file);
    EXPECT_STREQ(problems[2].reason_key, view_str::FILE_NOT_REGULAR_STR);
    // text() renders the path, the line, the reason in the current language and the offending line
    // itself.
    gol::language->setModel(LGM_EN);
    EXPECT_EQ(problems[0].text(*gol::language),
              paths().limits_file + QStringLiteral(", line 2: Not a whole number: "
                                                   "LIMIT_BT_RX_MIN_COUNT=abc"));

    // FIFOs and links go with QFile::remove. Folders make remove fail, so they are removed
    // recursively instead.
    QFile::remove(paths().limits_file);
    for (const QString &file : {paths().sweep_file, paths().line_db_file}) {
        if (!QFile::remove(file)) {
            QDir(file).removeRecursively();
        }
    }
    ResultsCenter fresh(paths(), &window);
    fresh.open();
    EXPECT_TRUE(fresh.fileProblems().isEmpty()) << "missing files are normal";
}

// The limits dialog reads the limits file again: what an editor changed since the start
// applies, and a file that is no limits is named in the dialog with its line.
TEST_F(ResultsCenterTest, LimitsDialogReadsTheFileAgain)
{
    ResultsCenter center(paths(), &window);
    center.open();
    // The QFile closes when it leaves the lambda, so the bytes are on disk before the dialog reads
    // them.
    const auto writeLimits = [this](const QByteArray &bytes) {
        QFile file(paths().limits_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Looks at the dialog once it is up, then closes it without taking anything.
    const auto look = [](QString &problem, QString &min_count) {
        QTimer *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, &problem, &min_count] {
            auto *dialog = qobject_cast<LimitsDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            const auto *label = dialog->findChild<QLabel *>(QStringLiteral("limitsProblemLabel"));
            problem = label->isHidden() ? QString() : label->text();
            min_count = dialog->findChild<QLineEdit *>(QStringLiteral("minCountEdit"))->text();
            dialog->reject();
            poll->deleteLater();
        });
        poll->start(10);
    };
    gol::language->setModel(LGM_EN);

    writeLimits("LIMIT_BT_RX_MIN_COUNT=1400\n");
    QString problem;
    QString min_count;
    look(problem, min_count);
    center.openLimitsDialog();
    // A valid file yields no problem. Its value shows in the dialog and is also adopted by the
    // center, even though the file was written after open().
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(min_count, QStringLiteral("1400"));
    EXPECT_EQ(center.limits().bt_rx_min_count, 1400);

    writeLimits("# edited\nLIMIT_BT_RX_MIN_COUNT=80%\n");
    look(problem, min_count);
    center.openLimitsDialog();
    EXPECT_EQ(problem,
              paths().limits_file +
                  QStringLiteral(", line 2: Not a whole number: LIMIT_BT_RX_MIN_COUNT=80%"));
    EXPECT_EQ(min_count, QStringLiteral("1400")) << "the limits in use stay";
    EXPECT_EQ(center.limits().bt_rx_min_count, 1400);
}

// setSweep() writes its settings back to the sweep file, as the fresh load afterwards shows.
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

// Neither open() nor addMenu() creates the database file; only the first record does.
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
    ASSERT_EQ(menus[0]->actions().size(), 5);
    gol::language->setModel(LGM_EN);
    // reflashView() retitles the menu and its actions after the language model changes.
    center.reflashView();
    EXPECT_EQ(menus[0]->title(), QStringLiteral("Results"));
    EXPECT_EQ(menus[0]->actions()[0]->text(), QStringLiteral("Results history"));
    EXPECT_EQ(menus[0]->actions()[2]->text(), QStringLiteral("Channel sweep"));
    EXPECT_EQ(menus[0]->actions()[3]->text(), QStringLiteral("Station…"));
    EXPECT_EQ(menus[0]->actions()[4]->text(), QStringLiteral("Product profile…"));

    QSignalSpy recorded(&center, &ResultsCenter::recorded);
    center.recordRun(
        RecordSamples::btReceive(QStringLiteral("AA:03"), 1, QDateTime::currentDateTimeUtc()).run);
    ASSERT_TRUE(recorded.wait());
    // The first action opens a ResultsWindow as a child of the parent widget. Its record total is
    // awaited because the history fills through the event loop.
    menus[0]->actions()[0]->trigger();
    auto *history = window.findChild<ResultsWindow *>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->windowTitle(), QStringLiteral("Test Results"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->records().total() == 1; }));
    center.recordRun(
        RecordSamples::btReceive(QStringLiteral("AA:04"), 1, QDateTime::currentDateTimeUtc()).run);
    EXPECT_TRUE(QTest::qWaitFor([&] { return history->records().total() == 2; }))
        << "an open history shows new records";
}

// A serial number typed as a barcode scanner types it (keystrokes, then Enter) belongs to the
// next board: its records carry it with the station file's context, a further record of the
// same board too, and a board that follows without a scan carries none. With boards waiting
// for their serial number, auto-open tests are held until one is scanned.
TEST_F(ResultsCenterTest, ScannedSerialNumberLandsInTheRecordsOfTheNextBoard)
{
    // The station file supplies the operator and product that every record carries.
    // STATION_WAIT_SERIAL=1 makes the center hold auto tests until a serial number is scanned.
    QFile station(paths().station_file);
    ASSERT_TRUE(station.open(QIODevice::WriteOnly));
    station.write("STATION_OPERATOR=op-7\nSTATION_PRODUCT=P-100\nSTATION_WAIT_SERIAL=1\n");
    station.close();
    ResultsCenter center(paths(), &window);
    // The spy is created before open() because the first holdAutoTests emission happens during
    // open().
    QSignalSpy hold(&center, &ResultsCenter::holdAutoTests);
    center.open();
    ASSERT_FALSE(hold.isEmpty());
    EXPECT_TRUE(hold.takeLast().at(0).toBool()) << "no serial number yet: boards wait";

    SerialEntry entry(center, &window);
    auto *edit = entry.findChild<QLineEdit *>(QStringLiteral("serialEdit"));
    auto *pending = entry.findChild<QLabel *>(QStringLiteral("serialPendingLabel"));
    ASSERT_NE(edit, nullptr);
    // Keystrokes followed by Return imitate a barcode scanner. The edit then empties for the next
    // scan, and the pending label shows the waiting number.
    QTest::keyClicks(edit, QStringLiteral("SN-0042"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->text().isEmpty()) << "ready for the next scan";
    EXPECT_TRUE(pending->text().contains(QStringLiteral("SN-0042")));
    EXPECT_FALSE(hold.takeLast().at(0).toBool()) << "a serial number releases the next board";

    QSignalSpy recorded(&center, &ResultsCenter::recorded);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Three runs: AA:01 twice, then AA:02. The scanned number goes to the first board and its
    // repeat run, and the repeat is marked as a retest. AA:02 is a new board with no scan, so its
    // serial is empty.
    const char *macs[] = {"AA:01", "AA:01", "AA:02"};
    for (const char *mac : macs) {
        center.recordRun(RecordSamples::btReceive(QString::fromLatin1(mac), 1, now).run);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 3; }));
    const QStringList expected{"SN-0042", "SN-0042", ""};
    ResultStore store(paths().database);
    ASSERT_TRUE(store.open());
    const QVector<ResultRecord> records = store.records();
    ASSERT_EQ(records.size(), 3);
    for (int i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].serial, expected[i]);
        EXPECT_EQ(records[i].operator_id, QStringLiteral("op-7"));
        EXPECT_EQ(records[i].product, QStringLiteral("P-100"));
        // Each record stores the hash of the limits it was judged by.
        EXPECT_EQ(records[i].limits_hash, LimitsFile::hash(center.limits()));
        EXPECT_EQ(records[i].retest, i == 1) << "the same board's same test again";
    }
    // Once the scanned number has been taken by a board, the hold is raised again for the next
    // one.
    EXPECT_TRUE(hold.takeLast().at(0).toBool()) << "the next board waits again";
}

// Choosing a product profile applies its settings and replaces the limits with its own; the
// station file remembers it and records carry its name and the hash of its limits. A profile
// whose limits cannot be used whole, or a name outside the folder, changes nothing.
TEST_F(ResultsCenterTest, ProfileSetsTheTestAndItsLimits)
{
    // Profiles live in a folder beside the settings file. P-100 sets two settings and one limit.
    // broken carries a non-integer limit, so none of its lines may be applied.
    const QDir profiles(dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.profiles")));
    ASSERT_TRUE(profiles.mkpath(QStringLiteral(".")));
    const auto write = [&profiles](const char *name, const QByteArray &text) {
        QFile file(profiles.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("P-100.profile", "DEV_MODE=1\nRF_24G_T_MODE=3\nLIMIT_24G_RX_MIN_PERCENT=90\n");
    write("broken.profile", "DEV_MODE=0\nLIMIT_24G_RX_MIN_PERCENT=abc\n");
    ResultsCenter center(paths(), &window);
    center.open();
    TestLimits before;
    before.bt_rx_min_count = 1000;
    ASSERT_TRUE(center.setLimits(before));

    // The refused names are a profile with a bad value, a profile with no file, and a name that
    // leaves the folder through .. even though it leads to the same P-100 file. None of them may
    // change the limits, DEV_MODE or the station's profile.
    for (const char *refused : {"broken", "missing", "../VorlinUsbDeviceRFTool.profiles/P-100"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(center.applyProfile(QString::fromLatin1(refused)));
        EXPECT_EQ(center.limits(), before);
        EXPECT_EQ(gol::face_cfg->getIntCfg(QStringLiteral("DEV_MODE")), 0);
        EXPECT_TRUE(center.station().profile.isEmpty());
    }

    ASSERT_TRUE(center.applyProfile(QStringLiteral("P-100")));
    EXPECT_EQ(gol::face_cfg->getIntCfg(QStringLiteral("DEV_MODE")), 1);
    TestLimits expected;
    expected.rf24g_rx_min_percent = 90;
    // The expected limits are the defaults plus 90, so the earlier bt_rx_min_count of 1000 is
    // dropped: a profile replaces the limits rather than merging into them.
    EXPECT_EQ(center.limits(), expected) << "the profile's limits replace those in use";
    StationContext saved;
    // The chosen profile name is saved to the station file.
    ASSERT_TRUE(StationFile::load(paths().station_file, saved));
    EXPECT_EQ(saved.profile, QStringLiteral("P-100"));

    QSignalSpy recorded(&center, &ResultsCenter::recorded);
    center.recordRun(
        RecordSamples::btReceive(QStringLiteral("AA:05"), 1, QDateTime::currentDateTimeUtc()).run);
    ASSERT_TRUE(recorded.wait());
    const auto record = recorded[0][0].value<ResultRecord>();
    EXPECT_EQ(record.profile, QStringLiteral("P-100"));
    // The record carries the profile name and the hash of the profile's limits, not of the limits
    // in use before.
    EXPECT_EQ(record.limits_hash, LimitsFile::hash(expected));
}
