/*
 * Exercises the results widgets in Chinese and English: the verdict indicator, the auto-open
 * tally, the limits dialog, and the results window's filtering, charting, export, paging and
 * latest-per-board view. The fixture resets GuiContext around each test and gives each test a
 * temporary directory for screenshots and database files. fillStore and manyRecords write records
 * whose MACs, counts, times and verdicts follow fixed formulas, so each expected row, count or
 * order can be worked out by hand. idsOf turns the window's model rows and direct ResultStore
 * queries into record-id lists that can be compared. Every change that triggers a query is made
 * inside shownAfter, and the test asserts that this succeeds before it reads the model.
 */
#include "GuiContext.h"
#include "HistoryWait.h"
#include "RecordFields.h"
#include "RecordSamples.h"
#include "ResultStore.h"
#include "WidgetShot.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "results/AutoOpenTally.h"
#include "results/LimitsDialog.h"
#include "results/RecordTableModel.h"
#include "results/ResultsWindow.h"
#include "results/VerdictIndicator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>
#include <gtest/gtest.h>

namespace {

// Every record time is an offset from this instant, one hour before the program started, so a
// filter's from and to can be set relative to it to select exact records.
const QDateTime kStart = QDateTime::currentDateTimeUtc().addSecs(-3600);

class ResultsWidgetsTest : public ::testing::Test
{
protected:
    // The reset runs both before and after each test, so every test starts from the same
    // GuiContext whatever the previous test changed.
    void SetUp() override { GuiContext::reset(); }
    void TearDown() override { GuiContext::reset(); }

    // Shots go into the fixture's temporary directory, which QTemporaryDir removes when the
    // fixture is destroyed.
    void shoot(QWidget &w, const QString &name) { saveWidgetShot(w, name, dir.path()); }

    // Bluetooth receive records with counts around 1450 and 2.4G receive records, half failing.
    void fillStore(ResultStore &store)
    {
        // Twelve records one minute apart, with counts 1400 + (i * 37) % 100; for example, i = 1
        // gives 1437 and i = 3 gives 1411.
        for (int i = 0; i < 12; ++i) {
            ResultRecord r = RecordSamples::btReceive(
                QStringLiteral("C0:FF:EE:00:00:%1").arg(i, 2, 10, QLatin1Char('0')),
                1400 + (i * 37) % 100, kStart.addSecs(i * 60));
            // i = 2, 5, 8 and 11 become 2.4G records, which leaves 8 Bluetooth and 4 2.4G records;
            // those are the two chart series counts checked later.
            if (i % 3 == 2) {
                r.run.family = RunResult::Family::Rf24g;
                r.run.mode = 3;
                r.run.mode_name = QStringLiteral("24g-rx");
                r.run.rx_target = 1000;
                r.run.rx_count = 880 + i * 9;
                // The percentage is the count over the target of 1000; for example, i = 5 gives
                // 925 and 92.5.
                r.run.rx_percent = *r.run.rx_count / 10.0;
                r.run.rssi_dbm.reset();
            }
            // i = 3, 7 and 11 fail, at 180 s, 420 s and 660 s after kStart; i = 11 is also a 2.4G
            // record.
            if (i % 4 == 3) {
                r.verdict = {Verdict::Kind::Fail, QStringLiteral("LIMIT_BT_RX_MAX_PER"),
                             QStringLiteral("PER 31.2 %, maximum 30.8 %")};
            }
            // An ASSERT inside a helper returns only from fillStore, so the calling test keeps
            // running after a failed append.
            ASSERT_TRUE(store.append(r));
        }
    }

    // n Bluetooth receive records a second apart from kStart in one transaction: MAC
    // AA:00:00:00:<i, four digits>, count 1400 + i % 97 except a single 10 at n / 2, every
    // third one failed.
    QString manyRecords(int n)
    {
        // The store is opened and destroyed in its own scope, so the file is prepared by
        // ResultStore before the raw connection below writes rows into it.
        const QString db = dir.filePath(QStringLiteral("many.sqlite"));
        {
            ResultStore store(db);
            EXPECT_TRUE(store.open());
        }
        {
            // A named connection keeps the bulk insert apart from Qt's default connection.
            QSqlDatabase bulk =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bulk"));
            bulk.setDatabaseName(db);
            EXPECT_TRUE(bulk.open());
            // One transaction around all the inserts means a single commit instead of one commit
            // per row.
            bulk.transaction();
            QSqlQuery insert(bulk);
            insert.prepare(RecordFields::insertSql());
            // For n = 3000, the record at i = 1500 gets count 10 and the others get 1400 + i % 97.
            // Records with i divisible by 3 fail, and i = 297 gets MAC AA:00:00:00:0297 and id
            // r297.
            for (int i = 0; i < n; ++i) {
                ResultRecord r = RecordSamples::btReceive(
                    QStringLiteral("AA:00:00:00:%1").arg(i, 4, 10, QLatin1Char('0')),
                    i == n / 2 ? 10 : 1400 + i % 97, kStart.addSecs(i));
                r.run.record_id = QStringLiteral("r%1").arg(i);
                r.verdict.kind = i % 3 == 0 ? Verdict::Kind::Fail : Verdict::Kind::Pass;
                // Values are bound by position, so their order must match the placeholders in
                // RecordFields::insertSql.
                const QVariantList values = RecordFields::values(r);
                for (int c = 0; c < values.size(); ++c) {
                    insert.bindValue(c, values[c]);
                }
                EXPECT_TRUE(insert.exec());
            }
            // The query is finished before the commit and close so that it no longer holds the
            // statement open.
            insert.finish();
            bulk.commit();
            bulk.close();
        }
        // The connection is removed only after the block has destroyed the QSqlDatabase and
        // QSqlQuery that used it, because Qt warns about removing a connection that is still in
        // use.
        QSqlDatabase::removeDatabase(QStringLiteral("bulk"));
        return db;
    }

    // Holds the screenshots and database files for one test.
    QTemporaryDir dir;
};

// Covers only the rows loaded so far (rowCount), in display order, so it can be compared with a
// ResultStore query for the same range.
QStringList idsOf(const RecordTableModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids << model.record(row).run.record_id;
    }
    return ids;
}

// Gives the ids of a ResultStore result in the same form as the model overload above, so the two
// can be compared directly.
QStringList idsOf(const QVector<ResultRecord> &records)
{
    QStringList ids;
    for (const ResultRecord &r : records) {
        ids << r.run.record_id;
    }
    return ids;
}

} // namespace

TEST_F(ResultsWidgetsTest, VerdictIndicatorShowsVerdictAndMissedLimit)
{
    // Checks use the translated strings from gol::text, so the same assertions hold in both
    // languages.
    for (int lang : {LGM_CN, LGM_EN}) {
        gol::language->setModel(lang);
        VerdictIndicator pass;
        pass.resize(320, 140);
        pass.showVerdict({Verdict::Kind::Pass, {}, {}});
        EXPECT_TRUE(pass.text().contains(gol::text(view_str::RES_PASS_STR)));
        EXPECT_TRUE(pass.styleSheet().contains(QStringLiteral("rgb(0,200,0)")));
        shoot(pass, QStringLiteral("verdict_pass"));

        VerdictIndicator fail;
        fail.resize(320, 140);
        fail.showVerdict({Verdict::Kind::Fail, QStringLiteral("LIMIT_BT_RX_MAX_PER"),
                          QStringLiteral("PER 33.3 %, maximum 30.8 % (1000 of 1500 received)")});
        EXPECT_TRUE(fail.text().contains(gol::text(view_str::RES_FAIL_STR)));
        EXPECT_TRUE(fail.text().contains(gol::text(view_str::RES_LIMIT_MAX_PER_STR)));
        EXPECT_TRUE(fail.text().contains(QStringLiteral("1000 of 1500")));
        EXPECT_TRUE(fail.styleSheet().contains(QStringLiteral("rgb(200,0,0)")));
        shoot(fail, QStringLiteral("verdict_fail"));

        // After clearing, the text is empty and verdict() converts to false.
        fail.clearVerdict();
        EXPECT_TRUE(fail.text().isEmpty());
        EXPECT_FALSE(fail.verdict());
    }
}

// NoLimits counts as tested but as neither passed nor failed, so four results give 4 tested, 2
// passed and 1 failed.
TEST_F(ResultsWidgetsTest, TallyCountsBoardsAndFollowsTheLanguage)
{
    AutoOpenTally tally;
    tally.resize(420, 90);
    tally.addResult(QStringLiteral("AA:00:00:00:00:01"), {Verdict::Kind::Pass, {}, {}});
    tally.addResult(QStringLiteral("AA:00:00:00:00:02"), {Verdict::Kind::Fail, {}, {}});
    tally.addResult(QStringLiteral("AA:00:00:00:00:03"), {Verdict::Kind::NoLimits, {}, {}});
    tally.addResult(QStringLiteral("AA:00:00:00:00:04"), {Verdict::Kind::Pass, {}, {}});
    EXPECT_EQ(tally.tested(), 4);
    EXPECT_EQ(tally.passed(), 2);
    EXPECT_EQ(tally.failed(), 1);
    // All label texts are joined with '|', so a single contains check can search every label at
    // once.
    auto labelTexts = [&] {
        QStringList texts;
        for (QLabel *l : tally.findChildren<QLabel *>()) {
            texts << l->text();
        }
        return texts.join(QLatin1Char('|'));
    };
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("AA:00:00:00:00:04")));
    EXPECT_TRUE(labelTexts().contains(gol::text(view_str::RES_TALLY_TESTED_STR) + " 4"));
    shoot(tally, QStringLiteral("tally"));
    // The English wording is checked only after reflashView has run with the new language.
    gol::language->setModel(LGM_EN);
    tally.reflashView();
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("Passed: 2")));
    EXPECT_TRUE(
        labelTexts().contains(QStringLiteral("AA:00:00:00:00:04 <font color=#00c800>PASS")));
    shoot(tally, QStringLiteral("tally"));
    // After reset the count is zero, and the label reads Tested: 0.
    tally.reset();
    EXPECT_EQ(tally.tested(), 0);
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("Tested: 0")));
}

// The dialog starts with an expected count of 1500 and a maximum PER of 30.8, and limits() returns
// them unchanged before any edit.
TEST_F(ResultsWidgetsTest, LimitsDialogEditsEveryLimit)
{
    TestLimits start;
    start.bt_rx_expected = 1500;
    start.bt_rx_max_per_percent = 30.8;
    LimitsDialog dialog(start);
    EXPECT_EQ(dialog.limits(), start);
    auto edit = [&](const char *name) {
        return dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
    };
    edit("minCountEdit")->setText(QStringLiteral("1000"));
    // Clearing the field removes that limit: expected leaves bt_rx_max_per_percent unset while it
    // keeps bt_rx_expected at 1500.
    edit("maxPerEdit")->clear();
    edit("rssiMinEdit")->setText(QStringLiteral("-70"));
    edit("minPercentEdit")->setText(QStringLiteral("92.5"));
    dialog.findChild<QCheckBox *>(QStringLiteral("endReportCheck"))->setChecked(true);
    TestLimits expected;
    expected.bt_rx_min_count = 1000;
    expected.bt_rx_expected = 1500;
    expected.bt_rx_rssi_min = -70;
    expected.rf24g_rx_min_percent = 92.5;
    expected.tx_end_report_required = true;
    auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.limits(), expected);
    // The field keeps only the minus sign and digits, so typing x-2y0 leaves -20.
    QTest::keyClicks(edit("rssiMaxEdit"), QStringLiteral("x-2y0"));
    EXPECT_EQ(edit("rssiMaxEdit")->text(), QStringLiteral("-20")) << "digits only";
    shoot(dialog, QStringLiteral("limits"));
    gol::language->setModel(LGM_EN);
    dialog.reflashView();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Test Limits"));

    // OK keeps the dialog open while a field holds no limit or the limits contradict each
    // other, and says why.
    auto *problem = dialog.findChild<QLabel *>(QStringLiteral("limitsProblemLabel"));
    // Rows with no message only set a field for the next row. The sequence is: "-" is refused;
    // rssiMin becomes -40; rssiMax -80 is refused because -40 is above -80; rssiMax is cleared;
    // maxPer is set to 30.8 for the final OK below.
    const struct
    {
        const char *field;
        const char *text;
        const char *says;
    } refused[] = {
        {"rssiMinEdit", "-", "Minimum RSSI (dBm): Not a whole number: -"},
        {"rssiMinEdit", "-40", nullptr},
        {"rssiMaxEdit", "-80", "The minimum RSSI is above the maximum RSSI."},
        {"rssiMaxEdit", "", nullptr},
        {"maxPerEdit", "30.8", nullptr},
    };
    // With the expected count cleared, the 30.8 maximum PER set by the last row cannot be
    // accepted.
    edit("expectedEdit")->clear();
    for (const auto &r : refused) {
        SCOPED_TRACE(r.field);
        edit(r.field)->setText(QString::fromLatin1(r.text));
        if (r.says == nullptr) {
            continue;
        }
        // The result is set to Rejected first, so an Accepted left over from the earlier OK cannot
        // make the check pass.
        dialog.setResult(QDialog::Rejected);
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(problem->text(), QString::fromLatin1(r.says));
        EXPECT_FALSE(problem->isHidden());
    }
    ok->click();
    EXPECT_EQ(problem->text(), QStringLiteral("A maximum PER needs the expected packet count "
                                              "(LIMIT_BT_RX_EXPECTED)."));
    // A refused OK leaves limits() at the values that the first OK accepted.
    EXPECT_EQ(dialog.limits(), expected) << "what OK last accepted";
    shoot(dialog, QStringLiteral("limits-refused"));
    const auto labels = dialog.findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *l) {
        return l->text() == QStringLiteral("Maximum PER (%)");
    }));
    shoot(dialog, QStringLiteral("limits"));
}

TEST_F(ResultsWidgetsTest, ResultsWindowFiltersChartsAndExportsShownRecords)
{
    const QString db = dir.filePath(QStringLiteral("results.sqlite"));
    {
        ResultStore store(db);
        ASSERT_TRUE(store.open());
        fillStore(store);
    }
    AsyncResultStore store(db);
    for (int lang : {LGM_CN, LGM_EN}) {
        gol::language->setModel(lang);
        ResultsWindow window(store);
        window.resize(1000, 680);
        // The window is built in each language and loads all twelve records from fillStore into
        // two series: 8 Bluetooth and 4 2.4G.
        ASSERT_TRUE(shownAfter(window, [&] { window.reload(); }));
        EXPECT_EQ(window.records().total(), 12);
        auto *table = window.findChild<QTableView *>();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->model()->rowCount(), 12);
        const auto series = window.chart()->series();
        ASSERT_EQ(series.size(), 2);
        EXPECT_EQ(static_cast<QtCharts::QXYSeries *>(series[0])->count(), 8);
        EXPECT_EQ(static_cast<QtCharts::QXYSeries *>(series[1])->count(), 4);
        shoot(window, QStringLiteral("results_window"));
    }

    ResultsWindow window(store);
    RecordFilter f;
    // Of the failures at 180 s, 420 s and 660 s, only the first two fall between 60 s and 600 s,
    // so the rows are MACs ending 03 and 07.
    f.from = kStart.addSecs(60);
    f.to = kStart.addSecs(600);
    f.verdict = Verdict::Kind::Fail;
    ASSERT_TRUE(shownAfter(window, [&] { window.setFilter(f); }));
    QStringList macs;
    for (int row = 0; row < window.records().rowCount(); ++row) {
        macs << window.records().record(row).run.mac.right(2);
    }
    EXPECT_EQ(macs.join(QLatin1Char(' ')), QStringLiteral("03 07"));
    EXPECT_EQ(window.findChild<QTableView *>()->model()->rowCount(), 2);

    ASSERT_TRUE(shownAfter(window, [&] {
        // Index 0 of verdictBox drops the Fail filter set above before the MAC text is applied.
        window.findChild<QComboBox *>(QStringLiteral("verdictBox"))->setCurrentIndex(0);
    }));
    auto *mac_edit = window.findChild<QLineEdit *>();
    // The lowercase fragment matches only C0:FF:EE:00:00:05, so the MAC filter matches part of the
    // address and ignores case.
    ASSERT_TRUE(shownAfter(window, [&] { mac_edit->setText(QStringLiteral("ee:00:00:05")); }));
    ASSERT_EQ(window.records().total(), 1);
    // The clear button fades in; its animation has no parent and frees itself only when it
    // ends, so let it end before the window goes.
    if (const auto *clear = mac_edit->findChild<QToolButton *>()) {
        EXPECT_TRUE(
            QTest::qWaitFor([clear] { return clear->property("opacity").toReal() >= 1.0; }));
    }
    // Objects queued with deleteLater are deleted now, before the export and before the window is
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString path = dir.filePath(QStringLiteral("shown.json"));
    // The export runs asynchronously. The spy is attached before it starts, and the first signal
    // argument reports success.
    QSignalSpy finished(&window, &ResultsWindow::exportFinished);
    window.exportShown(path, RecordExporter::Format::Json);
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_TRUE(finished[0][0].toBool());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray exported = QJsonDocument::fromJson(file.readAll()).array();
    // Only the one record the window shows is exported.
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported[0].toObject()[QStringLiteral("mac")].toString(),
              QStringLiteral("C0:FF:EE:00:00:05"));
}

// Thousands of records: the table holds the first page and fetches the next as it is scrolled
// to, filters and orders in the database, takes a key typed into the filter once the typing
// pauses, and shows a newly stored record without asking again; the chart is thinned to what
// it can draw and still shows the one bad record.
TEST_F(ResultsWidgetsTest, HistoryOfThousandsFetchesPagesAndAddsNewRecords)
{
    // The test opens a ResultStore on the same file, so the window's pages can be compared with a
    // direct query.
    constexpr int kRecords = 3000;
    const QString db = manyRecords(kRecords);
    ResultStore reader(db);
    ASSERT_TRUE(reader.open());
    AsyncResultStore store(db);
    ResultsWindow window(store);
    window.resize(1000, 680);
    const RecordTableModel &model = window.records();
    RecordFilter all;
    // From kStart - 1 to kStart + 3000 covers every record, because record i is stored at kStart +
    // i for i from 0 to 2999.
    all.from = kStart.addSecs(-1);
    all.to = kStart.addSecs(kRecords);
    ASSERT_TRUE(shownAfter(window, [&] { window.setFilter(all); }));
    EXPECT_EQ(model.total(), kRecords);
    EXPECT_EQ(idsOf(model), idsOf(reader.records(all, 0, RecordTableModel::kPageRows)));

    auto *table = window.findChild<QTableView *>();
    // Scrolling to the bottom makes the model fetch the next page, so rowCount grows beyond
    // kPageRows while still matching the direct query row for row.
    table->scrollToBottom();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() > RecordTableModel::kPageRows; }));
    EXPECT_EQ(idsOf(model), idsOf(reader.records(all, 0, model.rowCount())));

    const auto series = window.chart()->series();
    ASSERT_EQ(series.size(), 1);
    const auto points = static_cast<QtCharts::QXYSeries *>(series[0])->pointsVector();
    EXPECT_LE(points.size(), 2 * RecordChart::kBuckets);
    EXPECT_GE(points.size(), RecordChart::kBuckets);
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const QPointF &p) {
        // The record with count 10, i = 1500, sits at x = 1501, and it must survive the thinning
        // to between kBuckets and 2 * kBuckets points.
        return p.x() == kRecords / 2 + 1 && p.y() == 10;
    })) << "the single bad record stays visible";

    // Failed records of boards ...029x, the highest MAC first.
    RecordFilter failed = all;
    // "0:029" occurs only in MACs ...:0290 to ...:0299. Among those, the failing ones (i divisible
    // by 3) are 291, 294 and 297, so a descending MAC sort starts with r297 and r294.
    failed.mac = QStringLiteral("0:029");
    failed.verdict = Verdict::Kind::Fail;
    ASSERT_TRUE(shownAfter(window, [&] { window.setFilter(failed); }));
    // The spy is attached after the filter is applied, so it counts only the reset caused by the
    // sort.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(shownAfter(
        window, [&] { table->sortByColumn(RecordTableModel::COL_MAC, Qt::DescendingOrder); }));
    // The column sort is copied into the filter, so reader.records gives the same order for
    // comparison.
    failed.order_by = QStringLiteral("mac");
    failed.descending = true;
    EXPECT_EQ(idsOf(model), idsOf(reader.records(failed)));
    EXPECT_EQ(idsOf(model).mid(0, 2), (QStringList{"r297", "r294"}));
    EXPECT_EQ(reset.size(), 1);

    // Back to time order and all verdicts; the MAC typed a key at a time, with a column the
    // user widened kept as wide.
    ASSERT_TRUE(shownAfter(
        window, [&] { table->sortByColumn(RecordTableModel::COL_TIME, Qt::AscendingOrder); }));
    auto *mac_edit = window.findChild<QLineEdit *>();
    // The width is set before the next query so that it can be checked to survive the model reset.
    table->setColumnWidth(RecordTableModel::COL_MODE, 333);
    reset.clear();
    ASSERT_TRUE(shownAfter(window, [&] {
        window.findChild<QComboBox *>(QStringLiteral("verdictBox"))->setCurrentIndex(0);
        mac_edit->clear();
        // "00:29" matches MACs ...:2900 to ...:2999, which is 100 records across all verdicts. It
        // is typed one key at a time, but only one reset is expected.
        QTest::keyClicks(mac_edit, QStringLiteral("00:29"));
    }));
    EXPECT_EQ(reset.size(), 1) << "one query after the typing paused";
    EXPECT_EQ(table->columnWidth(RecordTableModel::COL_MODE), 333);
    EXPECT_EQ(model.total(), 100);
    ASSERT_EQ(model.rowCount(), 100);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    reset.clear();
    // recordStored is connected so the window learns of appends from the store.
    QObject::connect(&store, &AsyncResultStore::appended, &window, &ResultsWindow::recordStored);
    QSignalSpy appended(&store, &AsyncResultStore::appended);
    // This MAC does not contain "00:29", so the filter keeps the record out of the model.
    store.append(RecordSamples::btReceive(QStringLiteral("BB:00:00:00:0001"), 1450,
                                          kStart.addSecs(kRecords - 1)),
                 false);
    // This MAC matches the filter and has the same time as r2999, so the record lands at row 100,
    // just after r2999.
    store.append(RecordSamples::btReceive(QStringLiteral("AA:00:00:00:2999"), 1451,
                                          kStart.addSecs(kRecords - 1)),
                 false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appended.size() == 2; }));
    EXPECT_EQ(inserted.size(), 1) << "only the record the filter lets through";
    EXPECT_EQ(reset.size(), 0) << "added, not asked for again";
    ASSERT_EQ(model.rowCount(), 101);
    EXPECT_EQ(model.total(), 101);
    EXPECT_EQ(model.record(100).run.rx_count, 1451);
    EXPECT_EQ(model.record(99).run.record_id, QStringLiteral("r2999"));
    shoot(window, QStringLiteral("results_window_thousands"));
}

// Latest verdict per board: one row per board (MAC and serial), its latest record; a board
// that has both passed and failed is flagged, also when its latest record changes while shown.
// Board A (serial S1) failed then passed, board A with serial S2 is another board that passed,
// board B passed then failed.
TEST_F(ResultsWidgetsTest, LatestVerdictPerBoardFlagsDisagreeingBoards)
{
    // Boards are keyed by MAC and serial. AA:01/S1 failed and then passed, AA:01/S2 passed once,
    // and BB:02 with an empty serial passed and then failed, so S1 and BB:02 are flagged.
    const QString db = dir.filePath(QStringLiteral("boards.sqlite"));
    const auto record = [](const char *mac, const char *serial, Verdict::Kind kind, int second) {
        ResultRecord r =
            RecordSamples::btReceive(QString::fromLatin1(mac), 1400, kStart.addSecs(second));
        r.serial = QString::fromLatin1(serial);
        r.verdict.kind = kind;
        return r;
    };
    {
        ResultStore store(db);
        ASSERT_TRUE(store.open());
        for (ResultRecord r : {record("AA:01", "S1", Verdict::Kind::Fail, 0),
                               record("AA:01", "S1", Verdict::Kind::Pass, 10),
                               record("AA:01", "S2", Verdict::Kind::Pass, 20),
                               record("BB:02", "", Verdict::Kind::Pass, 30),
                               record("BB:02", "", Verdict::Kind::Fail, 40)}) {
            ASSERT_TRUE(store.append(r));
        }
    }
    AsyncResultStore store(db);
    // Per row: serial, verdict, flagged.
    const auto rows = [](const ResultsWindow &window) {
        QStringList out;
        const RecordTableModel &model = window.records();
        for (int row = 0; row < model.rowCount(); ++row) {
            const ResultRecord &r = model.record(row);
            out << QStringLiteral("%1 %2 %3")
                       .arg(r.run.mac + QLatin1Char('/') + r.serial,
                            Verdict::kindName(r.verdict.kind),
                            model.verdictsDisagree(row) ? QStringLiteral("flagged")
                                                        : QStringLiteral("-"));
        }
        return out;
    };
    for (int lang : {LGM_CN, LGM_EN}) {
        gol::language->setModel(lang);
        ResultsWindow window(store);
        window.resize(1000, 560);
        ASSERT_TRUE(shownAfter(window, [&] { window.setLatestPerBoard(true); }));
        EXPECT_EQ(rows(window),
                  QStringList({"AA:01/S1 pass flagged", "AA:01/S2 pass -", "BB:02/ fail flagged"}));
        // Row 0 is AA:01/S1; its flag cell shows the translated disagreement text, and the flag
        // column is visible in this view.
        const QModelIndex flag = window.records().index(0, RecordTableModel::COL_BOARD_FLAG);
        EXPECT_EQ(flag.data().toString(), gol::text(view_str::RES_VERDICTS_DISAGREE_STR));
        EXPECT_FALSE(
            window.findChild<QTableView *>()->isColumnHidden(RecordTableModel::COL_BOARD_FLAG));
        shoot(window, QStringLiteral("line-latest-per-board"));
    }

    ResultsWindow window(store);
    RecordFilter failing;
    failing.latest_per_board = true;
    // AA:01/S1 has a failure, but its latest record passed, so only BB:02 remains.
    failing.verdict = Verdict::Kind::Fail;
    ASSERT_TRUE(shownAfter(window, [&] { window.setFilter(failing); }));
    EXPECT_EQ(rows(window), QStringList({"BB:02/ fail flagged"}))
        << "the verdict asked for is that of the board's latest record";

    // Clearing the optional verdict keeps the latest-per-board view but removes the Fail filter.
    failing.verdict.reset();
    ASSERT_TRUE(shownAfter(window, [&] { window.setFilter(failing); }));
    QObject::connect(&store, &AsyncResultStore::appended, &window, &ResultsWindow::recordStored);
    ASSERT_TRUE(shownAfter(
        window, [&] { store.append(record("AA:01", "S2", Verdict::Kind::Fail, 50), false); }));
    EXPECT_EQ(rows(window), QStringList({"AA:01/S1 pass flagged", "BB:02/ fail flagged",
                                         "AA:01/S2 fail flagged"}));
    // Turning the view off shows all six records, the original five plus the append, and hides the
    // flag column.
    ASSERT_TRUE(shownAfter(window, [&] { window.setLatestPerBoard(false); }));
    EXPECT_EQ(window.records().total(), 6);
    EXPECT_TRUE(window.findChild<QTableView *>()->isColumnHidden(RecordTableModel::COL_BOARD_FLAG));
}
