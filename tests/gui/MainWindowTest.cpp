/*
 * Drives the main window of the RF tool through GoogleTest with real Qt widgets. The MainWindow
 * fixture gives each test a fresh GuiContext and SimBackend, builds a MainDlg on demand with
 * makeWindow, and waits for its delayed start step with runStartStep before checking anything that
 * depends on it. Tests find widgets by object name, answer message boxes through
 * MessageBoxAnswerer, and build expected label texts from the same language table and font
 * formatter the window uses. Calls made from std::thread are checked to reach the widgets only
 * after the event loop runs. Some tests change shared state (language model, stored settings,
 * current folder, environment) and set or restore it themselves.
 */
#include "GuiContext.h"
#include "MessageBoxAnswerer.h"
#include "TestHttpServer.h"
#include "TestSigner.h"

#include "SimBackend.h"
#include "about/AboutDlg.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "main_face/MenuCtrl.h"
#include "res/Font.h"
#include "rf_test/RfTestDlg.h"
#include "update/UpdateProgressDlg.h"
#include "update/VersionUpdate.h"
#include "version/Version.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace {

// Looks up a language key in whatever model gol::language holds at call time, so expectations
// follow a language switch made earlier in the same test.
QString str(const char *key)
{
    return gol::language->getStr(QString::fromLatin1(key));
}

// Expected status-label text: the ">> " prefix followed by the bold size-4 coloured HTML that
// gol::font produces, matching what the window writes in setStatusView.
QString statusHtml(const QString &text, const QColor &color)
{
    return QStringLiteral(">> ") + gol::font->formatHtml(text, 4, color, true);
}

// The status colours the window uses; GREEN renders as #00c800 in the status HTML, as
// StatusBarShowsBoldColouredTextOrNothing checks.
const QColor GREEN(0, 200, 0);
const QColor RED(200, 0, 0);

// Fixture for tests that need a MainDlg; the window is built only by makeWindow, so a test can
// store settings or prepare files before construction.
class MainWindow : public ::testing::Test
{
protected:
    // Runs before each test, so a test starts from a reset GuiContext and a backend with no boards
    // unless it adds them.
    void SetUp() override
    {
        GuiContext::reset();
        backend = std::make_shared<SimBackend>();
    }

    void makeWindow()
    {
        // The window shares the fixture's backend, so boards added with addBoard before this call
        // are visible to the USB code inside it.
        main_dlg = std::make_unique<MainDlg>(backend);
        main_dlg->show();
    }

    // The start step runs 500 ms after construction.
    void runStartStep()
    {
        // The start step counts as done once version_update is set; the wait gives it 3 s, well
        // past the 500 ms delay, and fails the test if it never happens.
        ASSERT_TRUE(QTest::qWaitFor([this] { return main_dlg->version_update != nullptr; }, 3000));
    }

    QLabel *statusLabel() const { return main_dlg->findChild<QLabel *>("statusLabel"); }
    // Finds a descendant of the main window by object name and type; returns null when no such
    // child exists, which some tests assert on.
    template <class T> T *child(const char *name) const
    {
        return main_dlg->findChild<T *>(QLatin1String(name));
    }

    // Shared with MainDlg, which keeps its own reference to it.
    std::shared_ptr<SimBackend> backend;
    // Destroying this between cases lets a loop build a new window that rereads stored settings.
    std::unique_ptr<MainDlg> main_dlg;
};

// Expected rectangles are 60 % of each side, truncated, centred within the screen and offset from
// its origin: for 1366 x 768, 819.6 becomes 819 and (1366 - 819) / 2 = 273.5 becomes 273; for the
// screen at (-1280, -100), 1024 * 0.6 = 614.4 gives 614 and a top of -100 + 205.
TEST(WindowGeometry, SixtyPercentOfTheScreenCentred)
{
    const struct
    {
        QRect screen;
        QRect window;
    } cases[] = {
        {{0, 0, 1920, 1080}, {384, 216, 1152, 648}},
        {{1920, 0, 1920, 1080}, {1920 + 384, 216, 1152, 648}},
        {{0, 0, 1366, 768}, {273, 154, 819, 460}},
        {{-1280, -100, 1280, 1024}, {-1280 + 256, -100 + 205, 768, 614}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MainDlg::calcWindowGeometry(c.screen), c.window);
    }
}

TEST_F(MainWindow, IsPlacedOnTheScreenUnderTheMouse)
{
    makeWindow();
    // The expected geometry is computed for the screen under the cursor, the same screen the
    // window is placed on.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    ASSERT_NE(screen, nullptr);
    const QRect expected = MainDlg::calcWindowGeometry(screen->geometry());
    // The form's minimum size (700 x 600) wins on a small screen.
    EXPECT_EQ(main_dlg->width(), std::max(expected.width(), 700));
    EXPECT_EQ(main_dlg->height(), std::max(expected.height(), 600));
    // The exact rectangle is checked only when the minimum size did not enlarge it; otherwise the
    // size checks above suffice.
    if (expected.width() >= 700 && expected.height() >= 600) {
        EXPECT_EQ(main_dlg->geometry(), expected);
    }
    EXPECT_EQ(main_dlg->windowTitle(), QStringLiteral("VorlinUsbDeviceRFTool_V0.0.009"));
    EXPECT_EQ(main_dlg->contextMenuPolicy(), Qt::NoContextMenu);
    // Constructing MainDlg registers it as the global main window.
    EXPECT_EQ(gol::main_dlg, main_dlg.get());
    EXPECT_EQ(main_dlg->rf_test_face->parentWidget(), child<QWidget>("centralwidget"));
    // Moving the dialog into the window keeps the form's fonts.
    for (const char *name :
         {"usbVidLabel", "bluetoothTxFreqLabel", "rfTestLogPTE", "statusLabel"}) {
        // Labels the failure with the widget name, since the loop checks several widgets with the
        // same assertions.
        SCOPED_TRACE(name);
        EXPECT_EQ(child<QWidget>(name)->font().family(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(child<QWidget>(name)->font().pointSize(), 10);
    }
}

// Each case is a mode, the button the answerer presses, the result expected and the number of
// buttons shown: mode 0 has one button and always yields true, mode 1 is Yes/No, mode 2 is
// Ok/Cancel, Escape counts as the negative answer in the two-button modes, and mode 7 behaves like
// mode 0.
TEST_F(MainWindow, MessageBoxResultsFollowTheModeAndTheAnswer)
{
    using SB = QMessageBox::StandardButton;
    const struct
    {
        int mode;
        MessageBoxAnswerer::Answer answer;
        bool result;
        int buttons;
    } cases[] = {
        {0, Qt::Key_Escape, true, 1}, {0, SB::Ok, true, 1},          {1, Qt::Key_Escape, false, 2},
        {1, SB::Yes, true, 2},        {1, SB::No, false, 2},         {2, SB::Ok, true, 2},
        {2, SB::Cancel, false, 2},    {2, Qt::Key_Escape, false, 2}, {7, Qt::Key_Escape, true, 1},
    };
    makeWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        MessageBoxAnswerer answerer({c.answer});
        int calls = 0;
        // Starts opposite to the expected result, so the later equality proves the callback really
        // wrote it.
        bool called_with = !c.result;
        const bool result =
            main_dlg->viewMessageBox(QStringLiteral("title"), c.mode, QMessageBox::Warning,
                                     QStringLiteral("text"), QString(), [&](bool answer) {
                                         ++calls;
                                         called_with = answer;
                                     });
        // Exactly one box must appear for each call; the answerer records what it saw before
        // pressing the button.
        ASSERT_EQ(answerer.seen().size(), 1u);
        const MessageBoxAnswerer::Seen &seen = answerer.seen()[0];
        EXPECT_FALSE(seen.button_missing);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(called_with, c.result);
        EXPECT_EQ(seen.button_texts.size(), c.buttons);
        EXPECT_EQ(seen.title, QStringLiteral("title"));
        EXPECT_EQ(seen.text, QStringLiteral("text"));
        EXPECT_TRUE(seen.informative_text.isEmpty());
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.parent, main_dlg.get());
    }
}

// Switches CN, EN and back to CN, so the labels must follow the current model rather than the
// first one used; the stylesheet is reapplied each time as the window does on a language change.
TEST_F(MainWindow, MessageBoxButtonsSpeakTheLanguage)
{
    makeWindow();
    const struct
    {
        int model;
        QStringList labels;
    } cases[] = {{LGM_CN, {QStringLiteral("是(Y)"), QStringLiteral("否(N)")}},
                 {LGM_EN, {QStringLiteral("Yes"), QStringLiteral("No")}},
                 {LGM_CN, {QStringLiteral("是(Y)"), QStringLiteral("否(N)")}}};
    for (const auto &c : cases) {
        gol::language->setModel(c.model);
        qApp->setStyleSheet(gol::language->getLanguageMegBoxType());
        MessageBoxAnswerer answerer({QMessageBox::No});
        EXPECT_FALSE(main_dlg->viewMessageBox(QStringLiteral("t"), 1));
        ASSERT_EQ(answerer.seen().size(), 1u);
        QStringList seen = answerer.seen()[0].button_texts;
        // Both lists are sorted so the check ignores the order in which the box lays out its
        // buttons.
        seen.sort();
        QStringList expected = c.labels;
        expected.sort();
        EXPECT_EQ(seen, expected);
    }
}

// setViewMessageBox is called from another thread and must return before the box is answered; the
// box and its callback then run on the GUI thread.
TEST_F(MainWindow, ThreadSafeBoxReturnsAtOnceAndCallsBackOnTheGuiThread)
{
    makeWindow();
    MessageBoxAnswerer answerer({QMessageBox::Yes});
    std::atomic<bool> caller_returned{false};
    std::atomic<int> calls{0};
    std::atomic<bool> returned_before_answer{false};
    std::atomic<bool> on_gui_thread{false};
    std::thread test_thread([&] {
        main_dlg->setViewMessageBox(QStringLiteral("from thread"), 1, QMessageBox::Question,
                                    QStringLiteral("question"), QStringLiteral("detail"),
                                    [&](bool result) {
                                        // Records whether the calling thread had already returned
                                        // when the answer arrived, which proves the call did not
                                        // block.
                                        returned_before_answer = caller_returned.load();
                                        on_gui_thread = QThread::currentThread() == qApp->thread();
                                        // A Yes adds 1 and a No adds 100, so a final value of 1
                                        // means exactly one call with a Yes.
                                        calls += result ? 1 : 100;
                                    });
        caller_returned = true;
    });
    test_thread.join();
    EXPECT_TRUE(caller_returned);
    // Nothing has run yet because the box is shown only once the GUI event loop turns, which
    // qWaitFor does next.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls != 0; }, 3000));
    // Extra event-loop time so a second, wrong callback would have had the chance to run before
    // the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(returned_before_answer);
    EXPECT_TRUE(on_gui_thread);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].informative_text, QStringLiteral("detail"));
}

TEST_F(MainWindow, StatusBarShowsBoldColouredTextOrNothing)
{
    makeWindow();
    main_dlg->setStatusView(QStringLiteral("abc"), GREEN);
    EXPECT_EQ(statusLabel()->text(),
              QStringLiteral(">> <b><font color=#00c800 size=4>abc</font></b>"));
    // Called with no arguments it clears the label instead of writing an empty formatted string.
    main_dlg->setStatusView();
    EXPECT_TRUE(statusLabel()->text().isEmpty());

    std::thread([&] { main_dlg->statusUpdateView(QStringLiteral("late"), RED); }).join();
    // The update from the other thread is queued, so the label stays empty until the event loop
    // delivers it.
    EXPECT_TRUE(statusLabel()->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !statusLabel()->text().isEmpty(); }, 1000));
    EXPECT_EQ(statusLabel()->text(), statusHtml(QStringLiteral("late"), RED));
}

// Each case stores a device mode before the window exists and expects the page and radio button it
// selects: 0 shows the Bluetooth page, while 1 and 5 both show page 1 with the 2.4G button
// checked.
TEST_F(MainWindow, StartStepShowsTheDeviceNotOpenAndTheStoredMode)
{
    const struct
    {
        int dev_mode;
        int page;
        bool bluetooth_checked;
    } cases[] = {{0, 0, true}, {1, 1, false}, {5, 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dev_mode);
        gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_DEV_MODE), c.dev_mode);
        makeWindow();
        // The "device not open" status appears only after the start step, not at construction.
        EXPECT_TRUE(statusLabel()->text().isEmpty());
        runStartStep();
        EXPECT_EQ(statusLabel()->text(), statusHtml(str(view_str::DEV_NO_OPEN_STR), RED));
        EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentIndex(), c.page);
        EXPECT_EQ(child<QRadioButton>("bluetoothRadioBt")->isChecked(), c.bluetooth_checked);
        EXPECT_EQ(child<QRadioButton>("rf24gRadioBt")->isChecked(), !c.bluetooth_checked);
        EXPECT_EQ(child<QTabWidget>("rfLogTabWidget")->tabText(0), str(view_str::LOG_VIEW_STR));
        // Destroys the window so the next case builds one that reads the newly stored mode.
        main_dlg.reset();
    }
}

TEST_F(MainWindow, EscapeLeavesTheWorkingAreaShown)
{
    makeWindow();
    runStartStep();
    // Escape on the embedded dialog must not close or hide it, since it is the window's working
    // area.
    QTest::keyClick(main_dlg->rf_test_face, Qt::Key_Escape);
    EXPECT_TRUE(main_dlg->rf_test_face->isVisible());
}

TEST_F(MainWindow, ClickingAModeButtonStoresTheModeAndShowsItsPage)
{
    makeWindow();
    runStartStep();
    auto *bluetooth = child<QRadioButton>("bluetoothRadioBt");
    auto *rf24g = child<QRadioButton>("rf24gRadioBt");
    QTest::mouseClick(rf24g, Qt::LeftButton);
    EXPECT_EQ(main_dlg->rf_test_face->device_mode, RF_24G_DEVICE);
    // Clicking stores the mode as an integer in the face configuration, 1 for 2.4G and 0 for
    // Bluetooth.
    EXPECT_EQ(gol::face_cfg->getIntCfg(QString::fromLatin1(FACE_I_DEV_MODE)), 1);
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    QTest::mouseClick(bluetooth, Qt::LeftButton);
    EXPECT_EQ(gol::face_cfg->getIntCfg(QString::fromLatin1(FACE_I_DEV_MODE)), 0);
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);

    // With test modes disabled both radio buttons are disabled, and a click on one leaves the
    // Bluetooth page shown.
    main_dlg->rf_test_face->setRfTestModeEnable(false);
    EXPECT_FALSE(bluetooth->isEnabled());
    EXPECT_FALSE(rf24g->isEnabled());
    QTest::mouseClick(rf24g, Qt::LeftButton);
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
}

// The 2.4G page is built when it is first shown, with what its panel kept until then: the
// stored values, the texts of the current language and the Start button's state.
TEST_F(MainWindow, The24gPageIsBuiltWhenFirstShownWithThePanelsState)
{
    // Stored before construction: the 2.4G mode tab index 3 and transmit channel 12, which the
    // page must pick up when it is built later.
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_RF_24G_T_MODE), 3);
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_RF_24G_TX_CH), 12);
    makeWindow();
    runStartStep();
    RfTestDlg *face = main_dlg->rf_test_face;
    // Before the 2.4G button is clicked the page has no children at all, so its widgets cannot be
    // found yet.
    EXPECT_EQ(child<QTabWidget>("rf24gRfModeTab"), nullptr);
    EXPECT_TRUE(face->rf24gRfPage->children().isEmpty());
    // Opens the device while the page is still unbuilt, so the Start button's enabled state has to
    // be carried over when the page is built.
    face->usbOpenCallback(true);

    QTest::mouseClick(child<QRadioButton>("rf24gRadioBt"), Qt::LeftButton);
    auto *tabs = child<QTabWidget>("rf24gRfModeTab");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 3);
    EXPECT_EQ(tabs->tabText(3), str(view_str::RX_STR));
    EXPECT_EQ(child<QComboBox>("rf24gTxFreqCbx")->currentIndex(), 12);
    // The channel combo box is filled with 79 entries and keeps the stored index 12.
    EXPECT_EQ(child<QComboBox>("rf24gTxFreqCbx")->count(), 79);
    EXPECT_TRUE(child<QPushButton>("rf24gStartBt")->isEnabled());
    // The 2.4G Start button takes the same text as the Bluetooth one, whichever text the panel
    // currently shows.
    EXPECT_EQ(child<QPushButton>("rf24gStartBt")->text(),
              child<QPushButton>("bluetoothStartBt")->text());
}

TEST_F(MainWindow, DeviceStatusTextsFollowTheStateAndTheLanguage)
{
    makeWindow();
    runStartStep();
    RfTestDlg *face = main_dlg->rf_test_face;
    // Maps each status_state to the key and colour shown: 1 ready in green, -1 not open and -2
    // lost in red, 0 an empty label; a null key means the label is expected empty.
    const struct
    {
        int state;
        const char *key;
        QColor color;
    } cases[] = {{1, view_str::DEV_REDAY_STR, GREEN},
                 {-1, view_str::DEV_NO_OPEN_STR, RED},
                 {-2, view_str::DEV_LOSE_STR, RED},
                 {0, nullptr, QColor()}};
    for (int model : {LGM_CN, LGM_EN}) {
        gol::language->setModel(model);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.state);
            face->status_state = c.state;
            // reflashStatusView is called from another thread; processEvents then delivers the
            // queued label update before the check.
            std::thread([face] { face->reflashStatusView(); }).join();
            QCoreApplication::processEvents();
            EXPECT_EQ(statusLabel()->text(),
                      c.key == nullptr ? QString() : statusHtml(str(c.key), c.color));
        }
    }
    // usbOpenCallback sets status_state itself (true gives 1, false gives -1) and updates the
    // label at once when called on the GUI thread.
    face->usbOpenCallback(true);
    EXPECT_EQ(face->status_state, 1);
    EXPECT_EQ(statusLabel()->text(), statusHtml(str(view_str::DEV_REDAY_STR), GREEN));
    face->usbOpenCallback(false);
    EXPECT_EQ(face->status_state, -1);
    EXPECT_EQ(statusLabel()->text(), statusHtml(str(view_str::DEV_NO_OPEN_STR), RED));
}

TEST_F(MainWindow, LanguageSwitchRelabelsModesTabsAndStatus)
{
    makeWindow();
    runStartStep();
    gol::language->setModel(LGM_EN);
    // reflashView is the call that relabels the window after setModel; setModel alone is not
    // relied on here.
    main_dlg->reflashView();
    EXPECT_EQ(child<QRadioButton>("bluetoothRadioBt")->text(), str(view_str::BLUETOOTH_STR));
    EXPECT_EQ(child<QRadioButton>("rf24gRadioBt")->text(), str(view_str::RF_24G_STR));
    auto *tabs = child<QTabWidget>("rfLogTabWidget");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Test Information"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Test Communication Information"));
    EXPECT_EQ(statusLabel()->text(), statusHtml(str(view_str::DEV_NO_OPEN_STR), RED));
    // Proves the English and Chinese texts differ, so the status check above could not pass with
    // the old language still shown.
    EXPECT_NE(str(view_str::DEV_NO_OPEN_STR),
              gol::language->getStr(QString::fromLatin1(view_str::DEV_NO_OPEN_STR), LGM_CN));
}

// Loading a configuration is allowed only while no USB device is open; the simulated board is
// found and opened through the same USB controller the panel uses.
TEST_F(MainWindow, ConfigurationLoadIsRefusedWhileTheDeviceIsOpen)
{
    backend->addBoard();
    makeWindow();
    RfTestDlg *face = main_dlg->rf_test_face;
    face->usb_ctrl.list_ctrl.setHidDeviceId(0x046D, 0xC077, QStringLiteral("&MI_02"));
    // Exactly one device must match the IDs set above, so open_index_device(0) opens the simulated
    // board.
    ASSERT_EQ(face->usb_ctrl.findUsbDevice().size(), 1);
    EXPECT_TRUE(face->checkAllowOpen());
    ASSERT_TRUE(face->usb_ctrl.open_index_device(0));
    EXPECT_FALSE(face->checkAllowOpen());
    face->usb_ctrl.close_device();
    EXPECT_TRUE(face->checkAllowOpen());
}

// The settings file is written into the current folder on close unless exit_flag is set; 0x1234 is
// stored and must appear as its decimal form 4660.
TEST_F(MainWindow, ClosingWritesTheSettingsFileUnlessExitFlagIsSet)
{
    const QString file_name = QStringLiteral("VorlinUsbDeviceRFTool.temp");
    for (const bool exit_flag : {false, true}) {
        SCOPED_TRACE(exit_flag);
        QFile::remove(file_name);
        makeWindow();
        gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_USB_PID), 0x1234);
        main_dlg->exit_flag = exit_flag;
        main_dlg->close();
        EXPECT_EQ(QFile::exists(file_name), !exit_flag);
        if (!exit_flag) {
            QFile file(file_name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().contains("USB_PID=4660\n"));
        }
        // Each case closes and destroys its own window so the next close starts clean.
        main_dlg.reset();
    }
}

TEST_F(MainWindow, PartlyReadSettingsAreToldOnceAndKeptBeforeTheCloseWritesThem)
{
    const QString file_name = MainDlg::startupSettingsPath();
    // Written before the window exists; readConfig reads this file as it does at start-up and
    // reports a backup, which this test needs to be non-empty.
    const QByteArray original("LANGUAGE=0\nUSB_DEV=caf\xE9\nUSB_PID=4660\n");
    {
        QFile file(file_name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    // As at start-up, before the window exists.
    const ConfigReadReport report = gol::face_cfg->readConfig(file_name);
    ASSERT_FALSE(report.backup.isEmpty());

    // A second answer keeps a wrongly repeated box from blocking the test.
    MessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
    makeWindow();
    runStartStep();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.seen().empty(); }, 5000));
    const MessageBoxAnswerer::Seen &told = answerer.seen().front();
    EXPECT_EQ(told.title, str(view_str::CFG_FILE_STR));
    EXPECT_EQ(told.icon, QMessageBox::Warning);
    EXPECT_TRUE(told.text.contains(str(view_str::CFG_PART_READ_STR)));
    EXPECT_TRUE(told.informative_text.contains(report.backup));
    // The backup path is named to the user at start-up but the file is not there yet; it appears
    // only when the close writes the settings.
    EXPECT_FALSE(QFile::exists(report.backup));

    main_dlg->close();
    // Closing must not show the box a second time; the answerer still holds just the start-up one.
    EXPECT_EQ(answerer.seen().size(), 1u);
    QFile backup(report.backup);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // The backup keeps the file's bytes exactly as they were before the close rewrote it, while
    // the rewritten file keeps the value it could read.
    EXPECT_EQ(backup.readAll(), original);
    QFile saved(file_name);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("USB_PID=4660\n"));
    QFile::remove(report.backup);
}

TEST_F(MainWindow, FailedSaveOnCloseIsToldOnceWithWhereAndWhy)
{
    const QString file_name = MainDlg::startupSettingsPath();
    QFile::remove(file_name);
    // A folder at the settings path makes the write on close fail.
    ASSERT_TRUE(QDir().mkdir(file_name)); // a folder in the way
    MessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
    makeWindow();
    main_dlg->close();
    // A failed save still lets the window close.
    EXPECT_FALSE(main_dlg->isVisible());
    ASSERT_EQ(answerer.seen().size(), 1u);
    const MessageBoxAnswerer::Seen &told = answerer.seen().front();
    EXPECT_EQ(told.icon, QMessageBox::Critical);
    EXPECT_TRUE(told.text.contains(str(view_str::CFG_SAVE_FAIL_STR)));
    // The details are two lines: the absolute path of the settings file and a non-empty reason.
    const QStringList where_why = told.informative_text.split(QLatin1Char('\n'));
    ASSERT_EQ(where_why.size(), 2);
    EXPECT_EQ(where_why.at(0), QFileInfo(file_name).absoluteFilePath());
    EXPECT_FALSE(where_why.at(1).isEmpty());
    QDir().rmdir(file_name);
}

// Started in a folder the tool cannot write (from "/", or installed under Program Files): the
// settings go to the user's configuration folder, and only the first such start says so.
TEST_F(MainWindow, SettingsInTheUserFolderAreToldOnTheFirstStartOnly)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows' per-user configuration folder cannot be moved into the test's own "
                    "folder";
#else
    // XDG_CONFIG_HOME is redirected to a temporary folder so the user configuration location lands
    // inside the test, and its old value is kept to restore at the end.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const bool config_was_set = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray saved_config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // A file system that takes no new files, even from root.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/proc")));
    // With the current folder unwritable, startupSettingsPath must fall back to the application's
    // configuration folder under the redirected root.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                             QStringLiteral("/VorlinUsbDeviceRFTool.temp");
    EXPECT_TRUE(expected.startsWith(config.path()));
    EXPECT_EQ(MainDlg::startupSettingsPath(), expected);
    // Creates the fallback folder so the close in each pass can write the file there.
    QDir().mkpath(QFileInfo(expected).absolutePath());

    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "next start");
        MessageBoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
        makeWindow();
        runStartStep();
        // The start step, with any box it shows, has ended once runStartStep returns.
        if (first) {
            ASSERT_EQ(answerer.seen().size(), 1u);
            const MessageBoxAnswerer::Seen &told = answerer.seen().front();
            EXPECT_EQ(told.title, str(view_str::CFG_FILE_STR));
            EXPECT_EQ(told.icon, QMessageBox::Information);
            EXPECT_TRUE(told.text.contains(str(view_str::CFG_IN_USER_FOLDER_STR)));
            EXPECT_EQ(told.informative_text, QDir::toNativeSeparators(expected));
        } else {
            // On the second start no box is shown at all.
            EXPECT_TRUE(answerer.seen().empty());
        }
        main_dlg->close();
        main_dlg.reset();
        EXPECT_TRUE(QFile::exists(expected)) << "the close saves the settings there";
    }
    // Restores the working folder and the environment variable, unset or with its old value, so
    // later tests see the state they started with.
    QDir::setCurrent(GuiContext::workDir());
    if (config_was_set) {
        qputenv("XDG_CONFIG_HOME", saved_config);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
#endif
}

// SIGTERM and SIGINT close the window the normal way, so the settings are saved; a failing
// save then asks nobody.
TEST_F(MainWindow, TerminationSignalsCloseTheWindowAndSaveTheSettings)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "POSIX signals: on Windows raise(SIGTERM) ends the process, and console events "
                    "close the tool instead";
#endif
    // The path is taken from the window's own rule, so it works wherever that rule places the
    // settings.
    const QString file_name = MainDlg::startupSettingsPath();
    for (const int signal_number : {SIGTERM, SIGINT}) {
        for (const bool folder_in_the_way : {false, true}) {
            // The trace names the signal number and whether a folder blocks the save.
            SCOPED_TRACE(std::to_string(signal_number) + (folder_in_the_way ? " folder" : ""));
            QFile::remove(file_name);
            // With a folder in the way the save fails, and the test checks that no box asks about
            // it during a signal-driven close.
            if (folder_in_the_way) {
                ASSERT_TRUE(QDir().mkdir(file_name));
            }
            MessageBoxAnswerer answerer({QMessageBox::Ok});
            makeWindow();
            gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_USB_PID), 0x1234);
            // raise delivers the signal to this process; the window is expected to hide within 10
            // s through its normal close.
            ASSERT_EQ(::raise(signal_number), 0);
            EXPECT_TRUE(QTest::qWaitFor([this] { return !main_dlg->isVisible(); }, 10000));
            EXPECT_TRUE(answerer.seen().empty());
            if (folder_in_the_way) {
                QDir().rmdir(file_name);
            } else {
                QFile file(file_name);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_TRUE(file.readAll().contains("USB_PID=4660\n"));
            }
            main_dlg.reset();
        }
    }
}

// The demo program as a user runs it: SIGTERM ends it with exit code 0 and its settings file
// written.
TEST(ProgramProcess, SigtermEndsTheDemoThroughItsNormalClose)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "POSIX signals: Windows has no SIGTERM to send another process";
#endif
    // The demo binary path comes from the build; without it the test is skipped rather than
    // failed.
    const QString program = QStringLiteral(RFTOOL_BINARY_DIR "/VorlinUsbDeviceRFTool-demo");
    if (!QFileInfo(program).isExecutable()) {
        GTEST_SKIP() << "the demo program is not built";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess demo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the demo run without a display, and the temporary working folder
    // receives its settings file.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    demo.setProcessEnvironment(environment);
    demo.setWorkingDirectory(dir.path());
    demo.start(program, {});
    ASSERT_TRUE(demo.waitForStarted(30000));
    // Ready once it catches SIGTERM (the SigCgt mask of its status).
    const auto catches_sigterm = [&] {
        QFile status(QStringLiteral("/proc/%1/status").arg(demo.processId()));
        if (!status.open(QIODevice::ReadOnly)) {
            return false;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:")) {
                return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
            }
        }
        return false;
    };
    const bool ready = QTest::qWaitFor(catches_sigterm, 60000);
    // If the handler never appears the demo is killed and its error output reported, so the test
    // cannot hang.
    if (!ready) {
        demo.kill();
        demo.waitForFinished();
        FAIL() << "the demo never caught SIGTERM: " << demo.readAllStandardError().toStdString();
    }
    demo.terminate(); // SIGTERM
    ASSERT_TRUE(demo.waitForFinished(60000));
    // A normal exit with code 0 shows the demo ended through its own close, not by the signal's
    // default action.
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0);
    QFile saved(dir.filePath(QStringLiteral("VorlinUsbDeviceRFTool.temp")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file must hold the expected count of lines written by the demo's close.
    EXPECT_EQ(saved.readAll().count('\n'), 37);
}

// Sizes are divided by 1048576 and shown with three decimals: 5242880 bytes gives 5.000 MB and
// 2621440 gives 2.500, while 1000 bytes is 0.00095 MB and rounds to 0.001.
TEST_F(MainWindow, DownloadProgressText)
{
    gol::language->setModel(LGM_EN);
    EXPECT_EQ(MainDlg::downloadProgressText(5242880, 2621440),
              QStringLiteral("5.000 MB Have downloaded:2.500 MB "));
    EXPECT_EQ(MainDlg::downloadProgressText(1000, 0),
              QStringLiteral("0.001 MB Have downloaded:0.000 MB "));
}

TEST_F(MainWindow, ProgressDialogFollowsTheForwardersFromAnyThread)
{
    makeWindow();
    runStartStep();
    // Without a dialog the forwarders do nothing.
    main_dlg->setUpdateDlgProgressView(10, 5);
    main_dlg->setUpdatedDlgMegView(QStringLiteral("x"));
    main_dlg->setUpdateDlgClose();

    // The dialog is created through a call from another thread, so it appears only after the event
    // loop runs.
    std::thread([&] {
        main_dlg->setUpdateDlgView(QStringLiteral("Download"), QStringLiteral("m"));
    }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main_dlg->update_face.isNull(); }, 1000));
    UpdateProgressDlg *dialog = main_dlg->update_face;
    EXPECT_TRUE(dialog->isVisible());
    std::thread([&] {
        // 500 of 1000 bytes must set the bar to 50 and the message to the same text
        // downloadProgressText builds.
        main_dlg->versionUpdateProgressView(1000, 500);
        main_dlg->setUpdatedDlgTitleView(QStringLiteral("new title"));
    }).join();
    auto *bar = dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("labelUpdateMeg"));
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("labelProgress"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 50; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return title->text() == "new title"; }, 1000));
    EXPECT_EQ(message->text(), MainDlg::downloadProgressText(1000, 500));

    // A successful end closes the dialog, and update_face reads null once it is gone.
    std::thread([&] { main_dlg->sendUpdateProgressOver(true, 0); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main_dlg->update_face.isNull(); }, 1000));
}

TEST_F(MainWindow, UpdateFailuresTellWhyAndTheToolGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = gol::version->name + QStringLiteral(".temp");
    enum class Package
    {
        None,
        Dropped, // the user does not keep it
        Kept,    // the user keeps it where the save dialog says
    };
    // Each case gives an update outcome, the error key the box must show (null for none) and what
    // happens to a downloaded package; the answer pressed follows the package: Yes keeps it, No
    // drops it, Ok otherwise.
    const struct
    {
        const char *name;
        UpdateOutcome outcome;
        const char *text; // nullptr: no box
        Package package;
    } cases[] = {
        {"download failed",
         {0, UpdateFailure::DownloadFailed, QString(), QString()},
         view_str::UPDATE_DOWNLOAD_FAIL_STR,
         Package::None},
        {"not authentic",
         {0, UpdateFailure::NotAuthentic, QString(), QString()},
         view_str::UPDATE_NOT_AUTHENTIC_STR,
         Package::None},
        {"packaged install",
         {0, UpdateFailure::Packaged, QString(), QString()},
         view_str::UPDATE_FROM_PACKAGE_STR,
         Package::None},
        {"verified, not installed, dropped",
         {-1, UpdateFailure::NotInstalled, QString(), "the package holds no program"},
         view_str::UPDATE_NOT_INSTALLED_STR,
         Package::Dropped},
        {"new version does not run, package kept",
         {-1, UpdateFailure::NotStarted, QString(), "exit code 1"},
         view_str::UPDATE_NOT_STARTED_STR,
         Package::Kept},
        // Nothing this window's updater installed and checked: no "succeeded", no start.
        {"nothing checked to start",
         {1, UpdateFailure::None, QString(), QString()},
         view_str::UPDATE_START_FAIL_STR,
         Package::None},
        {"cancelled", {0, UpdateFailure::Cancelled, QString(), QString()}, nullptr, Package::None},
    };
    makeWindow();
    runStartStep();
    QStringList picked;
    // Replaces the save-file prompt so no real dialog opens; it records the offered name and
    // returns a path under kept/.
    main_dlg->menu_ctrl->shell.save_file = [&](const Fun::FileTypes &, const QString &name,
                                               const QString &, const QString &) {
        picked << name;
        return dir.filePath("kept/" + name);
    };
    QStringList shown;
    // Records the paths the window would open for viewing instead of opening them.
    main_dlg->menu_ctrl->shell.view_file = [&](const QString &path) { shown << path; };
    ASSERT_TRUE(QDir(dir.path()).mkpath("kept"));
    int index = 0;
    // c is a copy, so setting its package path below leaves the table unchanged for later cases.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settings);
        picked.clear();
        shown.clear();
        // A verified package waits in a private download folder of its own.
        if (c.package != Package::None) {
            const QString folder = dir.filePath(QStringLiteral("dl%1").arg(index++));
            ASSERT_TRUE(QDir().mkpath(folder));
            c.outcome.package = folder + "/VorlinUsbDeviceRFTool_V0.0.010.zip";
            QFile file(c.outcome.package);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("verified");
        }
        // A progress dialog is open as during a real download, and every outcome must close it.
        main_dlg->viewUpdateDlg(QStringLiteral("Download"), QString());
        MessageBoxAnswerer answerer(
            {c.package == Package::Kept
                 ? QMessageBox::Yes
                 : (c.package == Package::Dropped ? QMessageBox::No : QMessageBox::Ok)});
        // The result arrives from a worker thread like a real update result; the box and cleanup
        // run on the GUI thread.
        std::thread([&] { main_dlg->versionUpdateResult(c.outcome); }).join();
        if (c.text != nullptr) {
            ASSERT_TRUE(answerer.waitAllAnswered());
            EXPECT_EQ(answerer.seen()[0].title, str(view_str::V_UPDATE_STR));
            EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::Critical);
            EXPECT_EQ(answerer.seen()[0].text, gol::font->formatHtml(str(c.text), 4, RED, true));
            // The reason from the outcome, empty or not, is part of the box's details.
            EXPECT_TRUE(answerer.seen()[0].informative_text.contains(c.outcome.reason));
        } else {
            QTest::qWait(200);
            EXPECT_TRUE(answerer.seen().empty());
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return main_dlg->update_face.isNull(); }, 1000));
        // None of these outcomes may end the tool: the exit flag stays false and the window stays
        // shown.
        EXPECT_FALSE(main_dlg->exit_flag);
        EXPECT_TRUE(main_dlg->isVisible());
        // A package goes with its download folder unless the user keeps it.
        if (c.package != Package::None) {
            EXPECT_FALSE(QFileInfo::exists(c.outcome.package));
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(c.outcome.package).absolutePath()));
        }
        const QString kept = dir.filePath("kept/VorlinUsbDeviceRFTool_V0.0.010.zip");
        // Only a kept package is offered to the save prompt, once, and then shown at the path the
        // prompt returned.
        EXPECT_EQ(picked.size(), c.package == Package::Kept ? 1 : 0);
        EXPECT_EQ(shown, c.package == Package::Kept ? QStringList{kept} : QStringList());
        EXPECT_EQ(QFileInfo::exists(kept), c.package == Package::Kept);
        QFile::remove(kept);
        // Nothing was started, so the settings wait for the normal close.
        EXPECT_FALSE(QFile::exists(settings));
    }
}

// The whole update as the window leads it: the question names this program and where the new
// version goes; "succeeded" comes only once the new version has answered its self-check, and
// names both programs; then the new version starts and this one ends.
TEST_F(MainWindow, UpdateNamesBothPlacesAndStartsTheCheckedNewVersion)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "its package is made with the Linux zip tool; UpdateEndToEnd updates to a real "
                    "Windows program";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString old_program = root + "/apps/VorlinUsbDeviceRFTool_V0.0.009/VorlinUsbDeviceRFTool";
    ASSERT_TRUE(QDir().mkpath(root + "/apps/VorlinUsbDeviceRFTool_V0.0.009/res"));
    ASSERT_TRUE(QFile(old_program).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir().mkpath(root + "/src/VorlinUsbDeviceRFTool_V0.0.010"));
    ASSERT_TRUE(QDir().mkpath(root + "/dl"));
    const QString new_program = root + "/src/VorlinUsbDeviceRFTool_V0.0.010/VorlinUsbDeviceRFTool";
    {
        QFile file(new_program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The new version is a shell script: with --self-check it prints its name and version and
        // exits 0; otherwise it creates started.txt in its current folder, which marks that the
        // installed copy was started.
        file.write("#!/bin/sh\n"
                   "if [ \"$1\" = --self-check ]; then\n"
                   "    echo 'VorlinUsbDeviceRFTool 0.0.010'; exit 0\n"
                   "fi\n"
                   "touch started.txt\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QProcess zip;
    zip.setWorkingDirectory(root + "/src");
    // The package is built with the zip tool from the src folder, so the archive holds the
    // versioned folder at its top.
    zip.start("zip", {"-q", "-r", "pkg.zip", "VorlinUsbDeviceRFTool_V0.0.010"});
    ASSERT_TRUE(zip.waitForFinished(30000) && zip.exitCode() == 0) << "needs the zip tool";
    QFile package(root + "/src/pkg.zip");
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QByteArray bytes = package.readAll();
    const TestSigner signer;
    TestHttpServer server;
    ASSERT_TRUE(server.isRunning());
    server.put("pkg.zip", bytes);
    // The signature covers the package bytes and the expected name and version, and the server
    // also serves ver.txt pointing at the package URL.
    server.put("pkg.zip.minisig", signer.sign(bytes, "VorlinUsbDeviceRFTool 0.0.010"));
    server.put("ver.txt", "version=10000\nfileurl=" + server.url("/f/pkg.zip").toUtf8() + "\n");

    // The current folder is saved because it is restored once the new version has started.
    const QString cwd = QDir::currentPath();
    makeWindow();
    runStartStep();
    // Replaces the start step's updater with one that reads the local server, trusts the test key,
    // installs next to the old program's versioned folder and downloads under dl.
    main_dlg->version_update = std::make_unique<VersionUpdate>(
        *gol::version, server.url("/f/ver.txt"), signer.publicKey());
    main_dlg->version_update->setInstallLocation(InstallLocation::ofProgram(old_program));
    main_dlg->version_update->setDownloadRoot(root + "/dl");
    // Yes to the update, No to deleting the old version.
    MessageBoxAnswerer answerer({QMessageBox::Yes, QMessageBox::No});
    // The check runs the whole flow; the window's question callback is what makes the answerer's
    // two boxes appear.
    main_dlg->version_update->updateCheckThread(
        [&](const QString &name) { main_dlg->askVersionUpdate(name); });
    ASSERT_TRUE(answerer.waitAllAnswered(60000));
    // started.txt inside apps/VorlinUsbDeviceRFTool_V0.0.010 proves the new version was installed
    // next to the old one and started from its own folder.
    const QString started = root + "/apps/VorlinUsbDeviceRFTool_V0.0.010/started.txt";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 60000));
    QDir::setCurrent(cwd);

    const MessageBoxAnswerer::Seen &ask = answerer.seen()[0];
    EXPECT_EQ(ask.icon, QMessageBox::Question);
    // The question names the running program and the apps folder the new version goes into.
    EXPECT_TRUE(ask.informative_text.contains(old_program)) << ask.informative_text.toStdString();
    EXPECT_TRUE(ask.informative_text.contains(root + "/apps"));
    const MessageBoxAnswerer::Seen &done = answerer.seen()[1];
    // The second box asks about deleting the old version and names both the new program and the
    // old one; answered No, the old program stays.
    EXPECT_EQ(done.text, gol::font->formatHtml(str(view_str::DEL_OLD_V_ASK_STR), 4, RED, true));
    EXPECT_TRUE(done.informative_text.contains(
        root + "/apps/VorlinUsbDeviceRFTool_V0.0.010/VorlinUsbDeviceRFTool"));
    EXPECT_TRUE(done.informative_text.contains(old_program));
    EXPECT_TRUE(main_dlg->exit_flag);
    EXPECT_TRUE(QFileInfo::exists(old_program)) << "the old version stays when asked to";
    // The window asked the application to end; the next tests need event loops again, which
    // only a main loop that has run and returned allows.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(MainWindow, ProgressDialogCancelEndsTheDownload)
{
    makeWindow();
    runStartStep();
    int cancelled = 0;
    // Counts calls to the window's download-cancel hook instead of cancelling a real download.
    main_dlg->cancel_download = [&] { ++cancelled; };
    main_dlg->viewUpdateDlg(QStringLiteral("Download"), QString());
    ASSERT_FALSE(main_dlg->update_face.isNull());
    auto *cancel = main_dlg->update_face->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), str(view_str::CANCEL_STR));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The second click hits a disabled button, so the hook runs only once.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(cancel->isEnabled());
}

TEST_F(MainWindow, NewVersionQuestionNamesTheVersion)
{
    makeWindow();
    runStartStep();
    MessageBoxAnswerer answerer({QMessageBox::No});
    const QString name = QStringLiteral("VorlinUsbDeviceRFTool_V0.0.010.exe");
    // Asked from another thread; the box appears on the GUI thread and is answered No.
    std::thread([&] { main_dlg->askVersionUpdate(name); }).join();
    ASSERT_TRUE(answerer.waitAllAnswered());
    const MessageBoxAnswerer::Seen &seen = answerer.seen()[0];
    EXPECT_EQ(seen.title, str(view_str::V_UPDATE_STR));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    // The question text is V_UPDATE_ASK_STR with %s replaced by the offered name, formatted bold
    // at size 4 in orange.
    EXPECT_EQ(seen.text, gol::font->formatHtml(str(view_str::V_UPDATE_ASK_STR).replace("%s", name),
                                               4, QColor(255, 100, 0), true));
    // A No answer starts no download, so no progress dialog is made.
    EXPECT_TRUE(main_dlg->update_face.isNull());
}

TEST_F(MainWindow, AboutBoxIsModalAndSpeaksTheLanguage)
{
    makeWindow();
    const struct
    {
        int model;
        QString title;
        QString date_line;
        QString settings_label;
        QString button;
    } cases[] = {
        {LGM_CN, QStringLiteral("关于 VorlinUsbDeviceRFTool"),
         QStringLiteral("发布日期: 2024-11-26 16:51:38"), QStringLiteral("设置文件"),
         QStringLiteral("确定")},
        {LGM_EN, QStringLiteral("About VorlinUsbDeviceRFTool"),
         QStringLiteral("Release Date: 2024-11-26 16:51:38"), QStringLiteral("Settings file"),
         QStringLiteral("OK")},
    };
    // Where the settings live: here the test's working folder, which it can write.
    const QString settings_file =
        QDir::toNativeSeparators(QDir::current().absoluteFilePath("VorlinUsbDeviceRFTool.temp"));
    for (const auto &c : cases) {
        gol::language->setModel(c.model);
        main_dlg->setViewAbout();
        auto *about = main_dlg->findChild<AboutDlg *>();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isVisible());
        EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(about->windowTitle(), c.title);
        auto *text = about->findChild<QLabel *>("imageLabel");
        // The text starts with the program's name in bold blue at size 5 and ends with the date
        // line and the settings file, separated by double line breaks.
        EXPECT_TRUE(text->text().startsWith(gol::font->formatHtml(
            QStringLiteral("VorlinUsbDeviceRFTool_V0.0.009"), 5, QColor(0, 0, 255), true)));
        EXPECT_TRUE(text->text().endsWith(QStringLiteral("<br><br>") + c.date_line +
                                          QStringLiteral("<br><br>") + c.settings_label +
                                          QStringLiteral(": ") + settings_file))
            << text->text().toStdString();
        auto *ok = about->findChild<QPushButton *>("okButton");
        EXPECT_EQ(ok->text(), c.button);
        // The box is application-modal and must be the active modal widget while open.
        EXPECT_EQ(QApplication::activeModalWidget(), about);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(about->isVisible());
        // Delivers deferred deletions so the box, closed by OK, is destroyed before the check that
        // no AboutDlg child remains.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main_dlg->findChild<AboutDlg *>(), nullptr);
    }
}

} // namespace
