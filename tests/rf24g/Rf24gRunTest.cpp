/*
 * Drives the 2.4G RF test page against the simulated board through Rf24gFixture and checks the
 * frames the board received, which thread sent each one, the test and communication logs, and the
 * widget states. Each test rebuilds the window with chosen config values, opens the device and
 * clicks Start. Receive tests count down on a label and then log the count, the target and the
 * percentage. Counted transmit waits for the board's end report. Carrier, hop and continuous
 * transmit run until a second Start click sends the end command from the window. Board faults are
 * set before Start through faultOnFrame, or applied once the count-down shows.
 */
#include "MessageBoxAnswerer.h"
#include "Rf24gFixture.h"

#include "config/FaceConfig.h"
#include "rf_test/Rf24gRfTest.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Frames = std::vector<ByteList>;
using Settings = std::vector<std::pair<const char *, int>>;

// These mode values serve both as FACE_I_RF_24G_T_MODE config values and as tab indices of
// rf24gRfModeTab, which is why the continuous test compares currentIndex() with c.mode.
constexpr int CARRIER = Rf24gRfTest::RF_24G_CARRIER_MODE;
constexpr int HOP = Rf24gRfTest::RF_24G_HOP_MODE;
constexpr int TX = Rf24gRfTest::RF_24G_TX_MODE;
constexpr int RX = Rf24gRfTest::RF_24G_RX_MODE;

// Receive on 2402 MHz, 1M PHY.
const ByteList RX_FRAME{0x0A, 0x31, 0x1D, 0x62, 0x09, 0x01, 0x01};
// Carrier on 2402 MHz at -45 dBm.
const ByteList CARRIER_FRAME{0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x01};

// The count-down of a 5 s receive test, each value in its colour, then the cleared label.
QStringList fiveSecondCountDown()
{
    // The list must equal countDownTexts() exactly, so a value shown twice, skipped or left
    // uncleared fails every test that compares against it.
    return {Rf24gFixture::countDownHtml(4, QColor(50, 204, 0)),
            Rf24gFixture::countDownHtml(3, QColor(102, 153, 0)),
            Rf24gFixture::countDownHtml(2, QColor(153, 102, 0)),
            Rf24gFixture::countDownHtml(1, QColor(204, 51, 0)),
            Rf24gFixture::countDownHtml(0, QColor(255, 0, 0)),
            QString()};
}

// Fixture helpers that rebuild the window per table case and run a test to its end.
class Rf24gRun : public Rf24gFixture
{
protected:
    // A fresh window, default settings but these, the device open.
    void restartOpened(const Settings &settings)
    {
        // Closing and dropping the previous window first lets each table case start from a window
        // built on the config written below, not on what the last case left.
        if (main_dlg) {
            main_dlg->close();
            main_dlg.reset();
        }
        FaceConfig::resetToDefaults();
        startPage();
        for (const auto &[key, value] : settings) {
            setIntCfg(key, value);
        }
        // Runs after the settings are written, so the page sees these values and not only the
        // defaults startPage() found.
        dlg().resetFaceConfig();
        openDevice();
        // Clearing after openDevice() makes the recorded frames begin with the test's own START
        // frame, as every expected frame list assumes.
        forgetFrames();
    }

    // Starts the selected test and waits until it ended and its thread is gone.
    void runToEnd()
    {
        clickRf24gStart();
        // Checked right after the click, so a Start that was refused fails here rather than as a
        // wait timeout.
        ASSERT_TRUE(rf().isBusy());
        ASSERT_TRUE(waitRf24gIdle());
        ASSERT_TRUE(waitThreadsEnded());
    }

    // Compares the gui_thread flag of each frame in order, so the expected list must have one
    // entry per frame. For example, {false, false, true} means START and the mode command came
    // from the worker thread and END came from the window.
    static bool fromGui(const std::vector<SentFrame> &frames, std::vector<bool> expected)
    {
        std::vector<bool> seen;
        for (const SentFrame &frame : frames) {
            seen.push_back(frame.gui_thread);
        }
        return seen == expected;
    }

    // The text after the last newline of the communication log, that is the newest reply or
    // command.
    QString lastTranLine() const { return tranLog().split(QLatin1Char('\n')).last(); }
};

TEST_F(Rf24gRun, ReceiveCountsDownThenLogsTheCountTargetAndPercentage)
{
    // With FACE_I_RF_24G_RX_V_MD at 0 the log keeps the bracketed command headers and Success
    // lines that the default information-only mode leaves out.
    restartOpened({{FACE_I_RF_24G_T_MODE, RX}, {FACE_I_RF_24G_RX_V_MD, 0}});
    clickRf24gStart();
    // While the test runs, the button text changes and the time edit and the Bluetooth radio
    // button are disabled; all three are checked again once the test is idle.
    EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Runing ..."));
    EXPECT_FALSE(page().rf24gRxTimeEdit->isEnabled());
    EXPECT_FALSE(ui().bluetoothRadioBt->isEnabled());
    ASSERT_TRUE(waitRf24gIdle());
    ASSERT_TRUE(waitThreadsEnded());

    EXPECT_EQ(countDownTexts(), fiveSecondCountDown());
    EXPECT_TRUE(page().rf24gRxWaiTimeLabel->text().isEmpty());
    // END comes from the worker thread here, because the count-down ran out and no one stopped the
    // test.
    EXPECT_EQ(rf24gBytes(), (Frames{START, RX_FRAME, END}));
    EXPECT_TRUE(fromGui(rf24gFrames(), {false, false, false}));
    const QString log = testLog();
    EXPECT_TRUE(log.contains(
        QStringLiteral("[Rx Command]\n>>> Frequency: 2402 MHz\n>>> PHY: 1M\n>>> Success!\n")))
        << log.toStdString();
    // The board's receive count of 950 against the target of 1000 gives 950 * 100 / 1000 = 95 %.
    EXPECT_TRUE(log.endsWith(QStringLiteral("[End Command]\n>>> Success!\n>>> Rx Count: 950\n>>> "
                                            "Rx Count Target:1000 Rx Packet Percent:95 %\n")))
        << log.toStdString();
    // The count bytes of the end reply stay out of the communication log.
    EXPECT_TRUE(lastTranLine().endsWith(QStringLiteral("<-: 0A 31 1A 00 00")));
    EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Start"));
    EXPECT_TRUE(page().rf24gRxTimeEdit->isEnabled());
    EXPECT_TRUE(ui().bluetoothRadioBt->isEnabled());
    // The end command put the simulated radio back to Idle.
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
}

// The percentage is printed without trailing zeros and is not capped: 7 of 100000 gives 0.007 %,
// 1009 of 1000 gives 100.9 %, and a target of 0 prints N/A instead of a number.
TEST_F(Rf24gRun, ReceivePercentageEdges)
{
    struct Case
    {
        int received;
        int target;
        const char *result;
    };
    const Case cases[] = {
        {0, 1000, "Rx Count: 0\n>>> Rx Count Target:1000 Rx Packet Percent:0 %\n"},
        {7, 100000, "Rx Count: 7\n>>> Rx Count Target:100000 Rx Packet Percent:0.007 %\n"},
        {1009, 1000, "Rx Count: 1009\n>>> Rx Count Target:1000 Rx Packet Percent:100.9 %\n"},
        {5, 0, "Rx Count: 5\n>>> Rx Count Target:0 Rx Packet Percent:N/A\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        // An RX_WAIT of 1 keeps each case to a one-second count-down.
        restartOpened({{FACE_I_RF_24G_T_MODE, RX},
                       {FACE_I_RF_24G_RX_WAIT, 1},
                       {FACE_I_RF_24G_RX_OBJ, c.target}});
        // Sets the count the board puts in its reply to the end command.
        board->setReceiveCount(c.received);
        runToEnd();
        EXPECT_TRUE(testLog().endsWith(QString::fromLatin1(c.result))) << testLog().toStdString();
    }
}

TEST_F(Rf24gRun, YesDuringTheCountDownSendsOneEndCommandFromTheWindow)
{
    // A 60-second wait keeps the count-down running when the second click comes.
    restartOpened({{FACE_I_RF_24G_T_MODE, RX}, {FACE_I_RF_24G_RX_WAIT, 60}});
    clickRf24gStart();
    // The first count-down value proves the worker is past the receive command before the stop is
    // asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !countDownTexts().isEmpty(); }, 3000));

    // Created before the click, because the click opens the stop question modally and the
    // answerer's timer must already be polling.
    MessageBoxAnswerer answerer({QMessageBox::Yes});
    clickRf24gStart();
    expectStopQuestion(answerer);
    // A fatal failure inside the helper returns only from the helper, so the test body stops here
    // by itself.
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_FALSE(rf().isBusy());
    EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Start"));

    ASSERT_TRUE(waitThreadsEnded(1000));
    // Lets queued events run before the frames and the log are read.
    QTest::qWait(100);
    EXPECT_EQ(rf24gBytes(), (Frames{START, RX_FRAME, END}));
    // Here the window sends END, so the last flag is true, unlike the count-down ending on its
    // own.
    EXPECT_TRUE(fromGui(rf24gFrames(), {false, false, true}));
    const QString log = testLog();
    // The result is logged once, even though both the user stop and the count-down could end the
    // test.
    EXPECT_EQ(log.count(QStringLiteral("Rx Count: 950")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Rx Packet Percent:95 %")));
    // The last line says who ended the test.
    EXPECT_TRUE(log.endsWith(QStringLiteral("] Test stopped by the user."))) << log.toStdString();
    EXPECT_TRUE(page().rf24gRxWaiTimeLabel->text().isEmpty());
    EXPECT_EQ(countDownTexts().last(), QString());
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
}

TEST_F(Rf24gRun, NoLetsTheCountDownGoOnWhereItPaused)
{
    restartOpened({{FACE_I_RF_24G_T_MODE, RX}});
    clickRf24gStart();
    const QString three = fiveSecondCountDown()[1];
    ASSERT_TRUE(QTest::qWaitFor([&] { return countDownTexts().contains(three); }, 3000));

    // The question stays open longer than the rest of the count-down would take.
    int shown_when_asked = -1;
    int shown_when_answered = -1;
    std::unique_ptr<MessageBoxAnswerer> answerer;
    // The zero-delay shot runs inside the question's modal loop and records how many count-down
    // values had been shown. The one-second shot records the count again and only then creates the
    // answerer, so the box stays open a full second. Equal counts show the count-down paused while
    // the question was open.
    QTimer::singleShot(0, [&] { shown_when_asked = countDownTexts().size(); });
    QTimer::singleShot(1000, [&] {
        shown_when_answered = countDownTexts().size();
        answerer = std::make_unique<MessageBoxAnswerer>(
            std::initializer_list<MessageBoxAnswerer::Answer>{QMessageBox::No});
    });
    clickRf24gStart();
    // The click returns only after the modal box closed, so the answerer must exist and have used
    // its answer by then.
    ASSERT_TRUE(answerer && answerer->allAnswered());
    EXPECT_EQ(shown_when_asked, shown_when_answered);
    EXPECT_TRUE(rf().isBusy());

    ASSERT_TRUE(waitRf24gIdle());
    ASSERT_TRUE(waitThreadsEnded());
    // After resuming, the count-down still shows every value exactly once.
    EXPECT_EQ(countDownTexts(), fiveSecondCountDown());
    EXPECT_EQ(rf24gBytes(), (Frames{START, RX_FRAME, END}));
    EXPECT_TRUE(fromGui(rf24gFrames(), {false, false, false}));
}

TEST_F(Rf24gRun, OnlyInformationModeLogsOnlyTheResultLines)
{
    restartOpened({{FACE_I_RF_24G_T_MODE, RX}, {FACE_I_RF_24G_RX_WAIT, 1}});
    // No RX_V_MD setting here: the default config already has information-only mode on.
    ASSERT_TRUE(rf().rx_only_info);
    runToEnd();
    const QString log = testLog();
    // No '[' means neither the bracketed command headers nor any line with a time stamp made it
    // into the log.
    EXPECT_FALSE(log.contains(QLatin1Char('['))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Success!")));
    EXPECT_TRUE(log.contains(
        QStringLiteral(">>> Rx Count: 950\n>>> Rx Count Target:1000 Rx Packet Percent:95 %\n")));
    // The communication log still shows every command and reply.
    EXPECT_EQ(tranLog().count(QStringLiteral("->: ")), 3);
    EXPECT_EQ(tranLog().count(QStringLiteral("<-: ")), 3);
}

TEST_F(Rf24gRun, CountedTransmitWaitsForTheEndReport)
{
    struct Case
    {
        bool end_report;
        const char *wait_result;
        Frames frames;
        const char *log_end;
        const char *last_tran;
    };
    const ByteList tx{0x0A, 0x31, 0x1E, 0x62, 0x09, 0x64, 0x00, 0xD3, 0x01, 0x01};
    // The case without a report goes last: its report would come 10 s later. The board may
    // still be sending then: the end command ends it.
    const Case cases[] = {
        {true,
         "[Wait End Command]\n>>> Success!\n",
         {START, tx},
         "[Wait End Command]\n>>> Success!\n",
         "<-: 0A 31 1A 00 00"},
        {false,
         "[Wait End Command]\n>>> No reply for timeout!\n",
         {START, tx, END},
         "[End Command]\n>>> Success!\n",
         "<-: 0A 31 1A 00 00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end_report);
        restartOpened({{FACE_I_RF_24G_T_MODE, TX},
                       {FACE_I_RF_24G_TX_COUNT, 100},
                       {FACE_I_RF_24G_TX_WAIT, 1}});
        // The long packet time keeps the board's end report from arriving within the one-second
        // wait, so the wait times out and END is sent.
        board->setRf24gPacketTime(c.end_report ? 500 : 10'000'000);
        QElapsedTimer timer;
        timer.start();
        clickRf24gStart();
        EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Runing ..."));
        ASSERT_TRUE(waitRf24gIdle());
        // Without a report: ten polls of 100 ms.
        if (!c.end_report) {
            // The lower bound is the ten 100 ms polls of a one-second wait; the upper bound leaves
            // room for the start and transmit commands.
            EXPECT_GE(timer.elapsed(), 1000);
            EXPECT_LT(timer.elapsed(), 1800);
        }
        // With the report the frames stop after the transmit command: the board's report ends the
        // test and no END is sent.
        EXPECT_EQ(rf24gBytes(), c.frames);
        const QString log = testLog();
        EXPECT_TRUE(log.contains(QStringLiteral("[Tx Command]\n>>> Frequency: 2402 MHz\n>>> "
                                                "Power: -45 dbm\n>>> PHY: 1M\n>>> Tx Count: 100\n"
                                                ">>> Success!\n")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.wait_result))) << log.toStdString();
        EXPECT_TRUE(log.endsWith(QString::fromLatin1(c.log_end))) << log.toStdString();
        EXPECT_TRUE(lastTranLine().endsWith(QString::fromLatin1(c.last_tran)))
            << tranLog().toStdString();
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
        EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Start"));
    }
}

TEST_F(Rf24gRun, ContinuousTestsRunUntilStopSendsTheEndCommand)
{
    struct Case
    {
        int mode;
        Settings settings;
        ByteList command;
        SimBoard::Activity activity;
        // Picks a widget on the mode's own tab, which is disabled while that mode runs.
        QWidget *(*mode_widget)(const Rf24gWidgets &);
    };
    const Case cases[] = {
        {CARRIER,
         {{FACE_I_RF_24G_CAR_CH, 78}, {FACE_I_RF_24G_CAR_POW, 52}},
         {0x0A, 0x31, 0x1B, 0xB0, 0x09, 0x07, 0x01},
         SimBoard::Activity::Rf24gCarrier,
         [](const Rf24gWidgets &w) -> QWidget * { return w.rf24gCarrierChCbx; }},
        // The hop always covers 2480 down to 2402 MHz, hop time 0, 1000 packets.
        {HOP,
         {{FACE_I_RF_24G_HOP_POW, 45}, {FACE_I_RF_24G_HOP_PHY, 1}},
         {0x0A, 0x31, 0x1C, 0xB0, 0x09, 0x62, 0x09, 0x00, 0x02, 0x00, 0xE8, 0x03, 0x01},
         SimBoard::Activity::Rf24gHop,
         [](const Rf24gWidgets &w) -> QWidget * { return w.rf24gHopPowCbx; }},
        {TX,
         {{FACE_I_RF_24G_TX_CH, 40}, {FACE_I_RF_24G_TX_POW, 52}, {FACE_I_RF_24G_TX_PHY, 1}},
         {0x0A, 0x31, 0x1E, 0x8A, 0x09, 0x00, 0x00, 0x07, 0x02, 0x01},
         SimBoard::Activity::Rf24gTransmit,
         [](const Rf24gWidgets &w) -> QWidget * { return w.rf24gTxCountLEdit; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Settings settings = c.settings;
        // T_MODE is appended after the case's settings so that each case runs its own mode.
        settings.emplace_back(FACE_I_RF_24G_T_MODE, c.mode);
        restartOpened(settings);
        clickRf24gStart();
        // Only the threads are awaited: the page stays busy because the board keeps running.
        ASSERT_TRUE(waitThreadsEnded());
        // The board keeps going after the test thread ended.
        EXPECT_TRUE(rf().isBusy());
        EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Stop"));
        EXPECT_EQ(rf24gBytes(), (Frames{START, c.command}));
        EXPECT_EQ(board->radioState().activity, c.activity);
        EXPECT_FALSE(testLog().contains(QStringLiteral("Tx Count:")));
        EXPECT_FALSE(c.mode_widget(page())->isEnabled());
        EXPECT_FALSE(ui().rf24gRadioBt->isEnabled());
        // Another mode is refused while running.
        page().rf24gRfModeTab->setCurrentIndex(RX);
        EXPECT_EQ(page().rf24gRfModeTab->currentIndex(), c.mode);
        EXPECT_EQ(intCfg(FACE_I_RF_24G_T_MODE), c.mode);

        // This stop asks no question, and END goes out from the window before the click returns,
        // so the frames can be checked right away.
        clickRf24gStart();
        EXPECT_FALSE(rf().isBusy());
        EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Start"));
        EXPECT_EQ(rf24gBytes(), (Frames{START, c.command, END}));
        EXPECT_TRUE(fromGui(rf24gFrames(), {false, false, true}));
        EXPECT_TRUE(testLog().endsWith(QStringLiteral("[End Command]\n>>> Success!\n")))
            << testLog().toStdString();
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
        EXPECT_TRUE(c.mode_widget(page())->isEnabled());
        EXPECT_TRUE(ui().rf24gRadioBt->isEnabled());
    }
}

TEST_F(Rf24gRun, FaultsEndTheTestAtTheirStep)
{
    struct Case
    {
        const char *name;
        Settings settings;
        std::function<void()> before; // before Start
        std::function<void()> during; // once the count-down shows
        Frames frames;
        const char *failure; // in the log
        const char *log_end;
    };
    // The full-log receive setting shows failures under their bracketed headers, while
    // information-only mode shows only the ">>>" lines, as the receive cases below expect.
    const Settings receive{
        {FACE_I_RF_24G_T_MODE, RX}, {FACE_I_RF_24G_RX_WAIT, 1}, {FACE_I_RF_24G_RX_V_MD, 0}};
    const Settings receive_info_only{{FACE_I_RF_24G_T_MODE, RX}, {FACE_I_RF_24G_RX_WAIT, 1}};
    // A failure after the start command reached the board is followed by the end command; a
    // setting the command cannot carry sends nothing at all.
    const Case cases[] = {
        {"start reply lost",
         {},
         [this] { faultOnFrame(START, 1, [](SimBoard &b) { b.dropNextReport(); }); },
         {},
         {START, END},
         "[Start Command]\n>>> No reply for timeout!\n",
         "[End Command]\n>>> Success!\n"},
        {"carrier reply wrong",
         {},
         [this] {
             faultOnFrame({0x0A, 0x31, 0x1B}, 1, [](SimBoard &b) { b.corruptNextReport(); });
         },
         {},
         {START, CARRIER_FRAME, END},
         "[Carrier Command]\n>>> Frequency: 2402 MHz\n>>> Power: -45 dbm\n>>> Reply failed!\n",
         "[End Command]\n>>> Success!\n"},
        {"carrier channel out of range",
         {{FACE_I_RF_24G_CAR_CH, 79}},
         {},
         {},
         {},
         "] Carrier Command: a setting is outside the range this command can carry; nothing was "
         "sent.\n",
         ">>> Send failed!\n"},
        {"receive reply lost, information only",
         receive_info_only,
         [this] {
             faultOnFrame({0x0A, 0x31, 0x1D}, 1, [](SimBoard &b) { b.dropNextReport(); });
         },
         {},
         {START, RX_FRAME, END},
         ">>> No reply for timeout!\n",
         ">>> No reply for timeout!\n"},
        {"receive channel out of range, information only",
         {{FACE_I_RF_24G_T_MODE, RX}, {FACE_I_RF_24G_RX_CH, 79}},
         {},
         {},
         {},
         "] Rx Command: a setting is outside the range this command can carry; nothing was "
         "sent.\n",
         "\nRx Command\n>>> Send failed!\n"},
        {"end reply too short for the count",
         receive,
         [this] {
             // The report size of 0 makes the board's reply follow the shortened length. The short
             // end reply fails, and a second END then succeeds, giving two END frames.
             board->setReportSize(0);
             faultOnFrame(END, 1, [](SimBoard &b) { b.shortenNextReport(1); });
         },
         {},
         {START, RX_FRAME, END, END},
         "[End Command]\n>>> Reply failed!\n",
         "[End Command]\n>>> Success!\n"},
        {"unplugged during the count-down",
         receive,
         {},
         [this] { board->unplug(); },
         {START, RX_FRAME},
         "",
         "] Device lost connection!"},
        {"device closed during the count-down",
         receive,
         {},
         [this] { ui().usbOpenCtrlBt->click(); },
         {START, RX_FRAME},
         "",
         "[Rx Command]\n>>> Frequency: 2402 MHz\n>>> PHY: 1M\n>>> Success!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases unplug the board, set faults and change the report size, so each case
        // restores all three first.
        board->plug();
        board->clearFaults();
        board->setReportSize(64);
        restartOpened(c.settings);
        if (c.before) {
            c.before();
        }
        clickRf24gStart();
        if (c.during) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !countDownTexts().isEmpty(); }, 3000));
            c.during();
        }
        ASSERT_TRUE(waitRf24gIdle());
        ASSERT_TRUE(waitThreadsEnded());
        EXPECT_EQ(rf24gBytes(), c.frames);
        EXPECT_TRUE(testLog().contains(QString::fromLatin1(c.failure))) << testLog().toStdString();
        EXPECT_TRUE(testLog().endsWith(QString::fromLatin1(c.log_end))) << testLog().toStdString();
        // In every case the test stops before the result, so no receive count is ever logged.
        EXPECT_FALSE(testLog().contains(QStringLiteral("Rx Count:")));
        EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Start"));
        // The label may clear a little after the page is idle, so this waits for it instead of
        // checking once.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return page().rf24gRxWaiTimeLabel->text().isEmpty(); }, 1000));
    }
}

} // namespace
