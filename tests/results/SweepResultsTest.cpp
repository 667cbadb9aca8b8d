/*
 * Tests that turn a fixed set of result records into one frequency line per board, mode and pass,
 * chart those lines in the results window, keep sweep settings in a key file, and check the sweep
 * dialog. fixture() builds ten records through addSweep. The frequency test reads them directly;
 * the window test first writes them to a SQLite file with ResultStore and then reads it back
 * through AsyncResultStore. The widget tests reset GuiContext around each test, run once per
 * language, and save a screenshot per language into a temporary folder.
 */
#include "FrequencySeries.h"
#include "GuiContext.h"
#include "HistoryWait.h"
#include "RecordSamples.h"
#include "ResultStore.h"
#include "SweepFile.h"
#include "WidgetShot.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "results/RecordTableModel.h"
#include "results/ResultsWindow.h"
#include "results/SweepDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>
#include <gtest/gtest.h>

namespace {

// Every record time is an offset from this one base, so the order of the times follows the offsets
// alone.
const QDateTime kStart = QDateTime::currentDateTimeUtc().addSecs(-3600);

// A sweep's records: one per channel, each with its own start time.
void addSweep(QVector<ResultRecord> &records, const QString &mac, RunResult::Family family,
              const QVector<std::pair<int, double>> &freq_values)
{
    for (const auto &[freq, value] : freq_values) {
        // The time is 10 s times the count after this append, so each record is later than all
        // before it: board 1's first pass gets +10, +20, +30, the carrier +45, board 2 +50, +60,
        // +70, and board 1's second pass +80, +90, +100.
        ResultRecord r =
            RecordSamples::btReceive(mac, int(value), kStart.addSecs(10 * (records.size() + 1)));
        r.run.frequency_mhz = freq;
        // Bluetooth channels are 2 MHz apart from 2402 and 2.4G channels 1 MHz apart, so 2406
        // gives Bluetooth channel 2 and 2442 gives 2.4G channel 40.
        r.run.channel = family == RunResult::Family::Bluetooth ? (freq - 2402) / 2 : freq - 2402;
        // A 2.4G record is rewritten from the Bluetooth sample into a receive run whose value is a
        // percentage of 1000 packets: 99.5 gives rx_count 995 and rx_percent 99.5, with no RSSI.
        if (family == RunResult::Family::Rf24g) {
            r.run.family = family;
            r.run.mode = 3;
            r.run.mode_name = QStringLiteral("24g-rx");
            r.run.rx_target = 1000;
            r.run.rx_count = int(value * 10);
            r.run.rx_percent = value;
            r.run.rssi_dbm.reset();
        }
        records.append(r);
    }
}

// Two boards: board 1 swept twice over three Bluetooth channels (given in falling order the
// second time), board 2 once over 2.4G; a carrier record without a value in between.
QVector<ResultRecord> fixture()
{
    QVector<ResultRecord> records;
    const QString a = QStringLiteral("AA:00:00:00:00:01");
    const QString b = QStringLiteral("BB:00:00:00:00:02");
    addSweep(records, a, RunResult::Family::Bluetooth, {{2402, 1490}, {2404, 1470}, {2406, 1460}});
    // The carrier record has mode bt-carrier and no rx_count, so it has no value; the tests expect
    // it to draw no line while still counting among the ten records.
    ResultRecord carrier = RecordSamples::btReceive(a, 0, kStart.addSecs(45));
    carrier.run.mode_name = QStringLiteral("bt-carrier");
    carrier.run.mode = 2;
    carrier.run.rx_count.reset();
    records.append(carrier);
    addSweep(records, b, RunResult::Family::Rf24g, {{2402, 99.5}, {2442, 97.0}, {2480, 95.5}});
    // Board 1's second pass is given in falling frequency to check that the points get sorted.
    addSweep(records, a, RunResult::Family::Bluetooth, {{2406, 1400}, {2404, 1410}, {2402, 1420}});
    return records;
}

using Points = QVector<QPointF>;

// Lines are expected in the order in which their passes start, and pass numbers count each board's
// passes separately, so board 2's single pass sits between board 1's passes 1 and 2.
TEST(FrequencySeriesTest, OneLinePerBoardModeAndPass)
{
    const QVector<FrequencySeries::Line> lines = FrequencySeries::lines(fixture());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].mac, QStringLiteral("AA:00:00:00:00:01"));
    EXPECT_EQ(lines[0].pass, 1);
    EXPECT_EQ(lines[0].points, (Points{{2402, 1490}, {2404, 1470}, {2406, 1460}}));
    EXPECT_EQ(lines[1].mode_name, QStringLiteral("24g-rx"));
    EXPECT_EQ(lines[1].family, RunResult::Family::Rf24g);
    EXPECT_EQ(lines[1].points, (Points{{2402, 99.5}, {2442, 97.0}, {2480, 95.5}}));
    EXPECT_EQ(lines[2].mac, QStringLiteral("AA:00:00:00:00:01"));
    EXPECT_EQ(lines[2].pass, 2);
    // Although the records came as 2406, 2404, 2402, the points are in rising frequency.
    EXPECT_EQ(lines[2].points, (Points{{2402, 1420}, {2404, 1410}, {2406, 1400}}))
        << "a pass is drawn in rising frequency";
}

class SweepWidgetsTest : public ::testing::Test
{
protected:
    // GuiContext is reset before and after each test so no window state leaks from one test into
    // the next.
    void SetUp() override { GuiContext::reset(); }
    void TearDown() override { GuiContext::reset(); }

    void shoot(QWidget &w, const QString &name) { saveWidgetShot(w, name, dir.path()); }

    // Holds the database and, unless RFTOOL_RESULTS_SHOT_DIR is set, the screenshots; it is
    // removed along with the fixture.
    QTemporaryDir dir;
};

TEST_F(SweepWidgetsTest, ResultsWindowChartsTheValueAgainstFrequency)
{
    const QString db = dir.filePath(QStringLiteral("results.sqlite"));
    {
        // The inner scope destroys the writing store before AsyncResultStore opens the same file.
        ResultStore store(db);
        ASSERT_TRUE(store.open());
        for (ResultRecord r : fixture()) {
            ASSERT_TRUE(store.append(r));
        }
    }
    AsyncResultStore store(db);
    for (int lang : {LGM_CN, LGM_EN}) {
        gol::language->setModel(lang);
        ResultsWindow window(store);
        window.resize(1000, 700);
        ASSERT_TRUE(shownAfter(window, [&] { window.reload(); }));
        // All ten records are counted, the carrier record without a value included.
        ASSERT_EQ(window.records().total(), 10);
        EXPECT_EQ(window.chart()->series().size(), 2) << "over the records by default";

        // Clicking the check box switches the chart from the records to one series per frequency
        // line.
        window.findChild<QCheckBox *>(QStringLiteral("frequencyChartCheck"))->click();
        ASSERT_TRUE(window.frequencyChart());
        const auto series = window.chart()->series();
        ASSERT_EQ(series.size(), 3);
        const auto points = [&series](int i) {
            return static_cast<QtCharts::QXYSeries *>(series[i])->pointsVector();
        };
        EXPECT_EQ(points(0), (Points{{2402, 1490}, {2404, 1470}, {2406, 1460}}));
        EXPECT_EQ(points(1), (Points{{2402, 99.5}, {2442, 97.0}, {2480, 95.5}}));
        EXPECT_EQ(points(2), (Points{{2402, 1420}, {2404, 1410}, {2406, 1400}}));
        EXPECT_EQ(series[2]->name(), QStringLiteral("AA:00:00:00:00:01 bt-rx #2"));
        // Both Bluetooth passes share the count axis; the 2.4G pass has the percentage axis.
        const auto axis = [&series](int i) {
            // Axis 0 is the frequency axis, whose title is checked below; axis 1 is the value axis
            // that each series is attached to.
            return static_cast<QtCharts::QValueAxis *>(series[i]->attachedAxes().at(1));
        };
        EXPECT_EQ(axis(0), axis(2));
        EXPECT_NE(axis(0), axis(1));
        // The shared Bluetooth axis must cover both passes, from 1400 in pass 2 to 1490 in pass 1.
        EXPECT_LE(axis(0)->min(), 1400);
        EXPECT_GE(axis(0)->max(), 1490);
        EXPECT_EQ(static_cast<QtCharts::QValueAxis *>(series[0]->attachedAxes().at(0))->titleText(),
                  gol::text(view_str::RES_CHART_FREQ_X_STR));
        EXPECT_EQ(window.chart()->title(), gol::text(view_str::RES_CHART_FREQ_TITLE_STR));
        shoot(window, QStringLiteral("results_frequency_chart"));

        // Turning the frequency chart off gives the default chart title back.
        window.setFrequencyChart(false);
        EXPECT_EQ(window.chart()->title(), gol::text(view_str::RES_CHART_TITLE_STR));
    }
}

TEST_F(SweepWidgetsTest, SweepFileKeepsItsKeysBesideTheSettingsFile)
{
    const QString path = SweepFile::pathBeside(dir.filePath(QStringLiteral("x.temp")));
    // The file name is fixed, whatever the name of the settings file beside which it is placed.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("VorlinUsbDeviceRFTool.sweep"));
    SweepSettings saved;
    saved.enabled = true;
    saved.bt_channels = QStringLiteral("0,12,39");
    saved.rf24g_channels = QStringLiteral("2402-2410");
    saved.dwell_ms = 2500;
    ASSERT_TRUE(SweepFile::save(path, saved));
    SweepSettings loaded;
    ASSERT_TRUE(SweepFile::load(path, loaded));
    EXPECT_EQ(loaded, saved);

    // A value that does not fit refuses the file with its line; the settings stay as they were.
    const struct
    {
        const char *line;
        const char *reason;
    } bad[] = {
        {"SWEEP_DWELL_MS=5", view_str::FILE_OUT_OF_RANGE_STR},
        {"SWEEP_DWELL_MS=1s", view_str::FILE_NOT_INTEGER_STR},
        {"SWEEP_ENABLED=yes", view_str::FILE_NOT_FLAG_STR},
        {"SWEEP_BT_CHANNELS=0-40", view_str::SWEEP_ERR_RANGE_STR},
        {"SWEEP_CHANNELS=0-39", view_str::FILE_UNKNOWN_KEY_STR},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.line);
        ASSERT_TRUE(SweepFile::save(path, saved));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(b.line) + '\n');
        file.close();
        FileProblem problem;
        EXPECT_FALSE(SweepFile::load(path, loaded, &problem));
        EXPECT_EQ(loaded, saved);
        EXPECT_EQ(problem.line, 5);
        EXPECT_STREQ(problem.reason_key, b.reason);
    }
    // A file that does not exist does not load.
    EXPECT_FALSE(SweepFile::load(dir.filePath(QStringLiteral("missing.sweep")), loaded));
}

TEST_F(SweepWidgetsTest, SweepDialogRefusesABadListAndGivesTheSettings)
{
    for (int lang : {LGM_CN, LGM_EN}) {
        gol::language->setModel(lang);
        SweepSettings start;
        start.enabled = true;
        SweepDialog dialog(start);
        auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        auto *bt = dialog.findChild<QLineEdit *>(QStringLiteral("sweepBtChannelsEdit"));
        auto *error = dialog.findChild<QLabel *>(QStringLiteral("sweepErrorLabel"));
        EXPECT_TRUE(ok->isEnabled());

        bt->clear();
        // The list is typed key by key so the dialog validates it as the user types; the error
        // label must name both the reason and the bad text.
        QTest::keyClicks(bt, QStringLiteral("0-40"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(error->text().contains(gol::text(view_str::SWEEP_ERR_RANGE_STR)))
            << error->text().toStdString();
        EXPECT_TRUE(error->text().contains(QStringLiteral("0-40")));
        shoot(dialog, QStringLiteral("sweep_dialog_error"));

        // The list mixes channel numbers with a frequency; channels() turns 2480 into 39, the same
        // as (2480 − 2402) / 2.
        bt->setText(QStringLiteral("0,12,2480"));
        EXPECT_TRUE(ok->isEnabled());
        // The dialog's only spin box is taken to be the dwell time, which settings() then returns
        // as dwell_ms.
        dialog.findChild<QSpinBox *>()->setValue(1500);
        const SweepSettings s = dialog.settings();
        EXPECT_TRUE(s.enabled);
        EXPECT_EQ(s.bt_channels, QStringLiteral("0,12,2480"));
        EXPECT_EQ(s.dwell_ms, 1500);
        EXPECT_EQ(s.channels(ChannelList::Band::Bluetooth), (QVector<int>{0, 12, 39}));
        shoot(dialog, QStringLiteral("sweep_dialog"));
    }
}

} // namespace
