#include "Rf24gFixture.h"

#include "config/FaceConfig.h"
#include "language/view_str.h"
#include "rf_test/Rf24gRfTest.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

using Frames = std::vector<ByteList>;

const QColor GREEN(0, 200, 0);
const QColor RED(200, 0, 0);
const ByteList CARRIER_FRAME{0x0A, 0x31, 0x1B, 0x62, 0x09, 0xD3, 0x01};
const ByteList TX_100_FRAME{0x0A, 0x31, 0x1E, 0x62, 0x09, 0x64, 0x00, 0xD3, 0x01, 0x01};

class Rf24gAuto : public Rf24gFixture
{
protected:
    void startAuto(std::initializer_list<std::pair<const char *, int>> settings)
    {
        startPage(settings);
        EXPECT_TRUE(page().rf24gStartBt->isEnabled());
        clickRf24gStart();
        ASSERT_TRUE(rf().isBusy());
        EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Stop"));
        EXPECT_FALSE(ui().usbVidLineEdit->isEnabled());
        EXPECT_FALSE(ui().autoOpenCBox->isEnabled());
    }

    // Plugs the board and waits for the carrier test that its arrival starts.
    void plugAndWaitForTest(const Frames &frames)
    {
        QElapsedTimer timer;
        timer.start();
        board->plug();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rf24gBytes() == frames; }, 4000));
        // The test begins 1 s after the device information was read.
        EXPECT_GE(timer.elapsed(), 1000);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testLog().contains(QStringLiteral("[Carrier Command]")); }, 2000));
        EXPECT_EQ(statusText(), statusHtml(view_str::DEV_REDAY_STR, GREEN));
        EXPECT_TRUE(usb().isOpen());
        EXPECT_EQ(ui().usbDevCBox->currentText(), QStringLiteral("RF Test Board (MI_02)"));
        EXPECT_TRUE(ui().devVersionLabel->text().contains(QStringLiteral("01-02-1234-12345678")));
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Rf24gCarrier);
    }
};

TEST_F(Rf24gAuto, EachArrivalIsTestedOnceAndALossClearsTheView)
{
    board->unplug();
    startAuto({{FACE_I_AUTO_OPEN, 1}, {FACE_I_RF_24G_T_MODE, Rf24gRfTest::RF_24G_CARRIER_MODE}});
    plugAndWaitForTest({START, CARRIER_FRAME});

    board->unplug();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statusText() == statusHtml(view_str::DEV_LOSE_STR, RED); }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return testLog().isEmpty() && tranLog().isEmpty(); }, 1000));
    EXPECT_FALSE(usb().isOpen());
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_FALSE(ui().devVersionLabel->text().contains(QStringLiteral("01-02")));
    EXPECT_TRUE(rf().isBusy());

    plugAndWaitForTest({START, CARRIER_FRAME, START, CARRIER_FRAME});
    // The open board is not tested again.
    QTest::qWait(200);
    EXPECT_EQ(rf24gBytes().size(), 4u);

    // Stopping sends no end command and closes the device.
    clickRf24gStart();
    EXPECT_FALSE(rf().isBusy());
    EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Start"));
    EXPECT_TRUE(ui().usbVidLineEdit->isEnabled());
    ASSERT_TRUE(waitThreadsEnded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !usb().isOpen(); }, 1000));
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_EQ(rf24gBytes().size(), 4u);
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Rf24gCarrier);
}

// Stopping auto-open mode while a counted transmission waits for its end report ends the wait
// at once; the board, which would go on sending, gets the end command before it is closed.
TEST_F(Rf24gAuto, StopDuringACountedTransmissionsWaitEndsItAndAutoModeCanStartAgain)
{
    board->setRf24gPacketTime(10'000'000); // the end report would come after 10 s
    startAuto({{FACE_I_AUTO_OPEN, 1},
               {FACE_I_RF_24G_T_MODE, Rf24gRfTest::RF_24G_TX_MODE},
               {FACE_I_RF_24G_TX_COUNT, 100},
               {FACE_I_RF_24G_TX_WAIT, 10}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rf24gBytes() == Frames{START, TX_100_FRAME}; }, 4000));
    // Start and Tx answered: the run waits for the end report.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testLog().count(QStringLiteral(">>> Success!")) == 2; }, 1000));

    clickRf24gStart();
    EXPECT_FALSE(rf().isBusy());
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(waitThreadsEnded());
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_EQ(rf24gBytes(), (Frames{START, TX_100_FRAME, END}));
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_FALSE(testLog().contains(QStringLiteral("[Wait End Command]")));

    clickRf24gStart();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rf24gBytes() == Frames{START, TX_100_FRAME, END, START, TX_100_FRAME};
        },
        4000));
    clickRf24gStart();
    ASSERT_TRUE(waitThreadsEnded());
}

} // namespace
