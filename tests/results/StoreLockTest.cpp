#include "AsyncResultStore.h"
#include "GuiContext.h"
#include "RecordSamples.h"
#include "ResultStore.h"
#include "results/RecordTableModel.h"
#include "results/ResultsCenter.h"
#include "results/ResultsWindow.h"

#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A widget that counts its paint events; a timer asks it to repaint every 20 ms.
class PaintCounter : public QWidget
{
public:
    PaintCounter() : timer(this)
    {
        resize(120, 40);
        connect(&timer, &QTimer::timeout, this, [this] { update(); });
        timer.start(20);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), paints % 2 ? Qt::white : Qt::black);
        ++paints;
    }

private:
    QTimer timer;
};

// Another program (the sqlite3 shell) holding the database's write lock in an open
// transaction until release().
class LockHolder
{
public:
    explicit LockHolder(const QString &path)
    {
        shell.start(QStringLiteral("sqlite3"), {path});
        // BEGIN IMMEDIATE takes the write lock at once and keeps it until the transaction ends.
        shell.write("BEGIN IMMEDIATE;\nSELECT 'locked';\n");
    }
    ~LockHolder() { release(); }
    bool locked()
    {
        while (!output.contains("locked") && shell.waitForReadyRead(30000)) {
            output += shell.readAllStandardOutput();
        }
        return output.contains("locked");
    }
    void release()
    {
        if (shell.state() != QProcess::NotRunning) {
            shell.write("ROLLBACK;\n.quit\n");
            shell.closeWriteChannel();
            shell.waitForFinished();
        }
    }

private:
    QProcess shell;
    QByteArray output;
};

class StoreLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GuiContext::reset();
        ResultStore store(db);
        ASSERT_TRUE(store.open()) << store.lastError().toStdString();
    }
    void TearDown() override { GuiContext::reset(); }

    // Paints counted while the lock is held, up to 20.
    static bool keepsPainting(PaintCounter &painter)
    {
        const int before = painter.paints;
        return QTest::qWaitFor([&] { return painter.paints >= before + 20; }, 30000);
    }

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("results.sqlite"));
};

} // namespace

// While another program holds the write lock, the window records a run and opens its history:
// it goes on painting, shows no verdict yet, and the record is stored once the lock is free.
TEST_F(StoreLockTest, WindowKeepsPaintingWhileAnotherProgramHoldsTheLock)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the sqlite3 shell here is a Linux program: its POSIX locks are not the "
                    "Windows file locks Wine gives the tool";
#endif
    QWidget window;
    PaintCounter painter;
    painter.show();
    const ResultsCenter::Paths paths{db,
                                     dir.filePath(QStringLiteral("x.limits")),
                                     dir.filePath(QStringLiteral("x.linedb")),
                                     dir.filePath(QStringLiteral("x.sweep")),
                                     dir.filePath(QStringLiteral("x.station")),
                                     dir.filePath(QStringLiteral("x.logs"))};
    ResultsCenter center(paths, &window);
    center.open();
    QSignalSpy recorded(&center, &ResultsCenter::recorded);
    QSignalSpy failed(&center, &ResultsCenter::recordFailed);

    LockHolder holder(db);
    ASSERT_TRUE(holder.locked());
    center.recordRun(
        RecordSamples::btReceive(QStringLiteral("LO:CK"), 1450, QDateTime::currentDateTimeUtc())
            .run);
    center.openResultsWindow();
    ASSERT_TRUE(keepsPainting(painter));
    EXPECT_EQ(recorded.size(), 0) << "no verdict before the record is stored";

    holder.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 1; }, 60000));
    EXPECT_EQ(failed.size(), 0);
    auto *history = window.findChild<ResultsWindow *>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return history->records().total() == 1; }, 30000));
}

// A lock held longer than the busy timeout: the appends wait their turn, are tried again and
// stored in their order, none reported as failed.
TEST_F(StoreLockTest, AppendsOutlastingTheBusyTimeoutAreRetriedInOrder)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the sqlite3 shell here is a Linux program: its POSIX locks are not the "
                    "Windows file locks Wine gives the tool";
#endif
    PaintCounter painter;
    painter.show();
    AsyncResultStore store(db, nullptr, 100);
    QSignalSpy appended(&store, &AsyncResultStore::appended);
    QSignalSpy failed(&store, &AsyncResultStore::appendFailed);
    LockHolder holder(db);
    ASSERT_TRUE(holder.locked());
    for (int i = 0; i < 3; ++i) {
        store.append(RecordSamples::btReceive(QStringLiteral("RE:%1").arg(i), i,
                                              QDateTime::currentDateTimeUtc()),
                     false);
    }
    // 20 paints take longer than the 100 ms the first attempt waits.
    ASSERT_TRUE(keepsPainting(painter));
    EXPECT_EQ(appended.size(), 0);
    holder.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return appended.size() + failed.size() == 3; }, 60000));
    for (const QList<QVariant> &refused : failed) {
        ADD_FAILURE() << "refused: " << refused[1].toString().toStdString();
    }
    ASSERT_EQ(appended.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(appended[i][0].value<ResultRecord>().run.mac, QStringLiteral("RE:%1").arg(i));
    }
}
