/*
 * Checks the update progress dialog: setProgressView turns byte counts into a whole percent and
 * emits progress_updated only when that percent changes. Widget updates reach the dialog's thread
 * as queued calls, so updates made on a download thread show only after the event loop runs. Form
 * finds the dialog's child widgets by object name, so each pointer is null when no widget of that
 * name exists, which the tests assert first.
 */
#include "update/UpdateProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Form
{
    explicit Form(const UpdateProgressDlg &dlg)
        : labelUpdateMeg(dlg.findChild<QLabel *>("labelUpdateMeg")),
          labelProgress(dlg.findChild<QLabel *>("labelProgress")),
          progressBar(dlg.findChild<QProgressBar *>("progressBar"))
    {}
    QLabel *labelUpdateMeg;
    QLabel *labelProgress;
    QProgressBar *progressBar;
};

} // namespace

TEST(UpdateProgressDlg, SendsWholePercentOnlyWhenItChanges)
{
    UpdateProgressDlg dlg;
    const Form form(dlg);
    ASSERT_TRUE(form.progressBar);
    QSignalSpy spy(&dlg, &UpdateProgressDlg::progress_updated);
    struct Step
    {
        qint64 total;
        qint64 received;
        int percent;
    };
    // The percent is received*100/total rounded down, so 19 of 1000 gives 1. A zero total or a
    // negative received count leaves the last percent (99) in place, and 5000 of 1000 is held at
    // 100.
    const Step steps[] = {
        {1000, 1, 0},   {1000, 10, 1},     {1000, 19, 1},     {1000, 999, 99}, {0, 500, 99},
        {1000, -1, 99}, {1000, 1000, 100}, {1000, 5000, 100}, {1000, 0, 0},
    };
    for (const Step &s : steps) {
        dlg.setProgressView(s.total, s.received);
        EXPECT_EQ(dlg.progress_value, s.percent) << s.received << " of " << s.total;
    }
    QList<int> sent;
    for (const QList<QVariant> &args : spy) {
        sent << args.at(0).toInt();
    }
    // Repeats send nothing: the first step's 0 equals the starting value, and the second 1, the
    // repeated 99s and the second 100 are dropped, leaving 1, 99, 100 and the final 0.
    EXPECT_EQ(sent, (QList<int>{1, 99, 100, 0}));
    EXPECT_EQ(form.progressBar->value(), 0);
}

TEST(UpdateProgressDlg, DownloadThreadUpdatesReachTheWidgetsQueued)
{
    UpdateProgressDlg dlg;
    const Form form(dlg);
    ASSERT_TRUE(form.labelUpdateMeg && form.labelProgress && form.progressBar);
    EXPECT_EQ(dlg.minimumSize(), QSize(800, 50));
    EXPECT_EQ(dlg.maximumSize(), QSize(800, 50));
    dlg.showDlg(QStringLiteral("下载更新"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.labelUpdateMeg->text(), QStringLiteral("下载更新"));
    EXPECT_EQ(form.labelProgress->text(), QString());

    std::thread([&dlg] {
        dlg.updateTitleView("title");
        dlg.updateProgressMegView("5.000 MB Have downloaded:2.500 MB ");
        // 2621440 of 5242880 is 50 percent, yet the bar still reads 0 until processEvents delivers
        // the queued call.
        dlg.setProgressView(5242880, 2621440);
    }).join();
    EXPECT_EQ(form.progressBar->value(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.labelUpdateMeg->text(), "title");
    EXPECT_EQ(form.labelProgress->text(), "5.000 MB Have downloaded:2.500 MB ");
    EXPECT_EQ(form.progressBar->value(), 50);

    dlg.resetProcessView();
    EXPECT_EQ(dlg.progress_value, 0);
    EXPECT_EQ(form.progressBar->value(), 0);
}
