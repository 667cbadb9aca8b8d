#include "results/LineView.h"
#include "GuiContext.h"
#include "LineDatabase.h"
#include "LineServer.h"
#include "PostgresServer.h"
#include "RecordSamples.h"
#include "WidgetShot.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "results/ResultsWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The results window's line view over a real PostgreSQL server started for these tests.
class LineViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LineServer::start(); }
    static void TearDownTestSuite() { LineServer::stop(); }

    void SetUp() override
    {
        GuiContext::reset();
        line = LineServer::freshDatabase();
    }
    void TearDown() override { GuiContext::reset(); }

    // A record of station's board (MAC, serial) started minutes_ago, sent as a station sends.
    void send(const char *station, const char *mac, const char *serial, Verdict::Kind kind,
              int minutes_ago)
    {
        ResultRecord r =
            RecordSamples::btReceive(QString::fromLatin1(mac), 1400,
                                     QDateTime::currentDateTimeUtc().addSecs(-60 * minutes_ago));
        r.run.record_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        r.station = QString::fromLatin1(station);
        r.product = QStringLiteral("P-100");
        r.serial = QString::fromLatin1(serial);
        r.verdict.kind = kind;
        if (kind == Verdict::Kind::Fail) {
            r.verdict.failed_limit = QStringLiteral("LIMIT_BT_RX_MIN_COUNT");
            r.verdict.detail = QStringLiteral("Rx 1400 < 1450");
        }
        LineDatabase db(line);
        ASSERT_TRUE(db.open()) << db.lastError().toStdString();
        ASSERT_TRUE(db.send(r)) << db.lastError().toStdString();
    }

    // Refreshes the window's line view and waits until it shows the answer.
    static bool refreshed(LineView &view, const std::function<void()> &action)
    {
        QSignalSpy shown(&view, &LineView::shown);
        action();
        return shown.wait(30000);
    }

    static QStringList column(const QTableWidget *table, int column)
    {
        QStringList cells;
        for (int row = 0; row < table->rowCount(); ++row) {
            cells << table->item(row, column)->text();
        }
        return cells;
    }

    LineDbConfig line;
    QTemporaryDir dir;
};

} // namespace

// Two stations of a line: on line-1 board SN1 failed and passed on its retest within the hour,
// SN2 passed; on line-2 board SN3 failed two hours ago. The line view shows per station and
// hour the view's figures, a chart line per station, and SN3 as the one failing board; a record
// sent later shows on Refresh.
TEST_F(LineViewTest, ShowsYieldPerStationAndHourAndTheFailingBoards)
{
    send("line-1", "AA:00:01", "SN1", Verdict::Kind::Fail, 2);
    send("line-1", "AA:00:01", "SN1", Verdict::Kind::Pass, 1);
    send("line-1", "AA:00:02", "SN2", Verdict::Kind::Pass, 1);
    send("line-2", "AA:00:03", "SN3", Verdict::Kind::Fail, 120);
    AsyncResultStore store(dir.filePath(QStringLiteral("station.sqlite")));
    for (int lang : {LGM_CN, LGM_EN}) {
        gol::language->setModel(lang);
        ResultsWindow window(store);
        window.resize(1100, 760);
        window.setLineDatabase(line);
        window.show();
        ASSERT_TRUE(window.showLine(true));
        LineView *view = window.lineView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->yield().read_at.isValid(); }, 30000));
        ASSERT_TRUE(view->yield().error.isEmpty()) << view->yield().error.toStdString();

        const auto *hours = view->findChild<QTableWidget *>("lineHoursTable");
        const auto *failing = view->findChild<QTableWidget *>("lineFailingTable");
        QStringList figures;
        for (int row = 0; row < hours->rowCount(); ++row) {
            QStringList cells;
            for (int c : {0, 3, 4, 5, 6, 7, 8}) {
                cells << hours->item(row, c)->text();
            }
            figures << cells.join(' ');
        }
        // Latest hour first; SN1's records may fall into two hours.
        EXPECT_TRUE(figures.last() == "line-2 1 0 0 1 0.0 % 0.0 %")
            << figures.join('|').toStdString();
        if (figures.size() == 2) {
            EXPECT_EQ(figures[0], "line-1 2 1 2 0 50.0 % 100.0 %");
        }
        EXPECT_EQ(column(failing, 3), QStringList({"SN3"}));
        EXPECT_TRUE(column(failing, 6)[0].contains("Rx 1400 < 1450"));
        EXPECT_EQ(view->findChild<QtCharts::QChartView *>()->chart()->series().size(), 2);
        saveWidgetShot(window, QStringLiteral("line-view"), dir.path());
    }

    ResultsWindow window(store);
    window.setLineDatabase(line);
    ASSERT_TRUE(window.showLine(true));
    LineView *view = window.lineView();
    ASSERT_TRUE(refreshed(*view, [&] { window.show(); }));
    send("line-2", "AA:00:04", "SN4", Verdict::Kind::Fail, 0);
    ASSERT_TRUE(
        refreshed(*view, [&] { view->findChild<QPushButton *>("lineRefreshButton")->click(); }));
    EXPECT_EQ(column(view->findChild<QTableWidget *>("lineFailingTable"), 3),
              QStringList({"SN4", "SN3"}));
}

// The line view reads on a thread of its own: while the server holds its query (a table lock of
// another connection) the window goes on handling events and says it is reading; a server that
// cannot be reached is named with its reason, and the station's own history is unaffected.
TEST_F(LineViewTest, SlowOrUnreachableServerNeverHoldsTheWindow)
{
    send("line-1", "AA:00:01", "SN1", Verdict::Kind::Pass, 1);
    AsyncResultStore store(dir.filePath(QStringLiteral("station.sqlite")));
    ResultsWindow window(store);
    window.setLineDatabase(line);
    window.show();
    ASSERT_TRUE(window.showLine(true));
    LineView *view = window.lineView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->yield().read_at.isValid(); }, 30000));
    const auto *status = view->findChild<QLabel *>("lineStatusLabel");

    LineServer::withConnection(line, [&](QSqlDatabase &db) {
        QSqlQuery lock(db);
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(lock.exec("LOCK TABLE results IN ACCESS EXCLUSIVE MODE"))
            << lock.lastError().text().toStdString();
        QSignalSpy shown(view, &LineView::shown);
        view->refresh();
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 10; }, 10000));
        EXPECT_EQ(shown.size(), 0) << "the query waits for the lock";
        EXPECT_EQ(status->text(), gol::text(view_str::LINE_READING_STR));
        ASSERT_TRUE(db.commit());
        EXPECT_TRUE(shown.wait(30000));
    });
    EXPECT_TRUE(view->yield().error.isEmpty());

    ASSERT_TRUE(LineServer::server().stop());
    QSignalSpy shown(view, &LineView::shown);
    view->refresh();
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_FALSE(view->yield().error.isEmpty());
    EXPECT_TRUE(status->text().contains(view->yield().error));
    EXPECT_TRUE(view->yield().hours.isEmpty());
    ASSERT_TRUE(window.showLine(false));
    EXPECT_FALSE(view->isVisible());
}
