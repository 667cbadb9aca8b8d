/*
 * Tests the USB settings panel of the RF test window against simulated boards: which board an open
 * tries first, the second search pass, the failure boxes, the vendor and product id fields, the
 * remembered device, the information label and the auto-open switch. Each test starts the window,
 * drives the panel's widgets or the simulated boards, then checks the widgets, the stored face
 * configuration and the frames each board received. The UsbSetting fixture can add a second board
 * with the same ids. expectOpenedView holds every sign of an opened device, so the tests that open
 * a board share one check.
 */
#include "MessageBoxAnswerer.h"
#include "RfTestFixture.h"

#include "combox/MyQComboBox.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/view_str.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/ButtonLook.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Colours of the status line: green when the device is ready, red when none is open.
const QColor GREEN(0, 200, 0);
const QColor RED(200, 0, 0);

// The information requests an open sends, in this order; the failure cases show that a board
// failing one request gets none of the later ones.
const ByteList VERSION_REQUEST{0x0A, 0x00, 0x01};
const ByteList MAC_REQUEST{0x0A, 0x35};
const ByteList PAIR_MAC_REQUEST{0x0A, 0x36};

// -1 for a missing key keeps an absent setting apart from a stored id of 0.
int intCfg(const char *key)
{
    return gol::face_cfg->getIntCfg(QString::fromLatin1(key)).value_or(-1);
}

// "?" for a missing key keeps an absent setting apart from a stored empty name.
QString strCfg(const char *key)
{
    return gol::face_cfg->getStrCfg(QString::fromLatin1(key)).value_or(QStringLiteral("?"));
}

// Fixture for the USB panel tests; a test adds the second board before startWindow when the first
// search should list two boards.
class UsbSetting : public RfTestFixture
{
protected:
    // A second board on the same ids, listed after the first.
    std::shared_ptr<SimBoard> addSecondBoard()
    {
        SimBoard::Identity identity;
        identity.product = QStringLiteral("Second Board");
        // The returned board lets a test silence it or read the frames it received, apart from the
        // fixture's own board.
        std::shared_ptr<SimBoard> second = sim->addBoard(identity);
        second->setReportSize(64);
        return second;
    }

    // Checks every sign of an opened device at once: green ready status, a red Close Device
    // button, the locked id field, device list and auto box, an enabled Start button, and the
    // label showing the simulated board's version and MAC (the MAC text ends with a space).
    void expectOpenedView()
    {
        EXPECT_EQ(statusText(), statusHtml(view_str::DEV_REDAY_STR, GREEN));
        EXPECT_EQ(ui().usbOpenCtrlBt->text(), QStringLiteral("Close Device"));
        EXPECT_EQ(ButtonLook::textColor(ui().usbOpenCtrlBt), QColor(200, 0, 0));
        EXPECT_FALSE(ui().usbVidLineEdit->isEnabled());
        EXPECT_FALSE(ui().usbDevCBox->isEnabled());
        EXPECT_FALSE(ui().autoOpenCBox->isEnabled());
        EXPECT_TRUE(ui().bluetoothStartBt->isEnabled());
        const QString label = ui().devVersionLabel->text();
        EXPECT_TRUE(label.contains(QStringLiteral("01-02-1234-12345678"))) << label.toStdString();
        EXPECT_TRUE(label.contains(QStringLiteral("11 22 33 44 55 66 "))) << label.toStdString();
    }
};

// The stored device name picks which listed board an open tries first; if it does not answer, the
// open falls back to the other board, and that board's name replaces the stored one.
TEST_F(UsbSetting, OpenTriesTheSavedDeviceFirst)
{
    struct Case
    {
        bool second_answers;
        QString opened;
    };
    const Case cases[] = {
        {true, QStringLiteral("Second Board (MI_02)")},
        {false, QStringLiteral("RF Test Board (MI_02)")},
    };
    std::shared_ptr<SimBoard> second = addSecondBoard();
    // Stored before the window starts, so the first search already prefers the second board.
    gol::face_cfg->setStrCfg(QString::fromLatin1(FACE_S_USB_DEV),
                             QStringLiteral("Second Board (MI_02)"));
    startWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.second_answers);
        // In the second case the preferred board drops every report, so the open has to fall back
        // to the first board.
        second->setDropAllReports(!c.second_answers);
        // The user chooses the second board (again); the choice is stored at once.
        ui().usbDevCBox->setCurrentIndex(1);
        EXPECT_EQ(ui().usbDevCBox->currentText(), QStringLiteral("Second Board (MI_02)"));
        EXPECT_EQ(strCfg(FACE_S_USB_DEV), QStringLiteral("Second Board (MI_02)"));
        board->clearRecords();
        second->clearRecords();
        openDevice();
        expectOpenedView();
        // The list and the stored name follow the board that actually opened, not the one that was
        // chosen.
        EXPECT_EQ(ui().usbDevCBox->currentText(), c.opened);
        EXPECT_EQ(strCfg(FACE_S_USB_DEV), c.opened);
        const std::vector<ByteList> info{VERSION_REQUEST, MAC_REQUEST, PAIR_MAC_REQUEST};
        if (c.second_answers) {
            EXPECT_EQ(second->receivedFrames(), info);
            EXPECT_TRUE(board->receivedFrames().empty());
        } else {
            // The silent board was asked only for its version and then passed over.
            EXPECT_EQ(second->receivedFrames(), std::vector<ByteList>{VERSION_REQUEST});
            EXPECT_EQ(board->receivedFrames(), info);
        }
        // Closing here lets the next case start from a closed panel.
        ui().usbOpenCtrlBt->click();
        EXPECT_FALSE(usb().isOpen());
    }
}

// With no board at start the list is empty, yet the open searches again and so finds the board
// plugged in afterwards.
TEST_F(UsbSetting, SecondPassFindsABoardPluggedInAfterTheLastSearch)
{
    board->unplug();
    startWindow();
    EXPECT_EQ(ui().usbDevCBox->count(), 0);
    EXPECT_EQ(statusText(), statusHtml(view_str::DEV_NO_OPEN_STR, RED));

    board->plug();
    openDevice();
    expectOpenedView();
    EXPECT_EQ(ui().usbDevCBox->currentText(), QStringLiteral("RF Test Board (MI_02)"));
    EXPECT_EQ(strCfg(FACE_S_USB_DEV), QStringLiteral("RF Test Board (MI_02)"));
}

// Each fault makes the open fail at a different step; the box text, the log line and the frames
// sent show which step it was.
TEST_F(UsbSetting, FailedOpenShowsTheBoxAndTheLastCandidatesInformationFailure)
{
    struct Case
    {
        std::function<void(SimBoard &)> fault;
        const char *box_text;
        QString log;
        std::vector<ByteList> frames_per_pass;
    };
    const Case cases[] = {
        {[](SimBoard &b) { b.unplug(); }, view_str::NO_SEL_USB_DEV_STR, QString(), {}},
        {[](SimBoard &b) { b.setDropAllReports(true); },
         view_str::USB_OPEN_FAIL_STR,
         QStringLiteral("Failed to read the device version number!"),
         {VERSION_REQUEST}},
        {[](SimBoard &b) { b.setSilentGroup(0x35, true); },
         view_str::USB_OPEN_FAIL_STR,
         QStringLiteral("Failed to read device MAC address!"),
         {VERSION_REQUEST, MAC_REQUEST}},
        {[](SimBoard &b) { b.setSilentGroup(0x36, true); },
         view_str::USB_OPEN_FAIL_STR,
         QStringLiteral("Failed to read device pair MAC address!"),
         {VERSION_REQUEST, MAC_REQUEST, PAIR_MAC_REQUEST}},
    };
    startWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box_text);
        // Undoes the previous case's unplug or silence before this case's search.
        board->plug();
        board->clearFaults();
        // Opening the list searches again, so the first pass knows the board.
        ui().usbDevCBox->showPopup();
        ui().usbDevCBox->hidePopup();
        board->clearRecords();
        // The fault is applied only after the search, so the list still names the board when Open
        // is clicked.
        c.fault(*board);
        // Answers Ok to the single box expected and records what it showed.
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        ui().usbOpenCtrlBt->click();
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen()[0].title, QStringLiteral("Open Device"));
        EXPECT_EQ(answerer.seen()[0].text, text(c.box_text));
        EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::Critical);

        EXPECT_FALSE(usb().isOpen());
        // The last candidate opened without answering; the panel says closed, so does the channel.
        EXPECT_FALSE(dlg().usb_ctrl.isOpen());
        EXPECT_EQ(testLog(), c.log);
        EXPECT_EQ(ui().usbOpenCtrlBt->text(), QStringLiteral("Open Device"));
        EXPECT_TRUE(ui().usbVidLineEdit->isEnabled());
        EXPECT_FALSE(ui().bluetoothStartBt->isEnabled());
        EXPECT_EQ(statusText(), statusHtml(view_str::DEV_NO_OPEN_STR, RED));
        // Both passes asked the board.
        std::vector<ByteList> frames = c.frames_per_pass;
        frames.insert(frames.end(), c.frames_per_pass.begin(), c.frames_per_pass.end());
        EXPECT_EQ(board->receivedFrames(), frames);
    }
}

TEST_F(UsbSetting, IdFieldsKeepOnlyValidTextAndStoreEachNewId)
{
    SimBoard::Identity zero_vendor;
    // A board with vendor id 0 stays unlisted until the vid field is emptied and the pid matches
    // again.
    zero_vendor.vendor_id = 0;
    sim->addBoard(zero_vendor);
    startWindow();
    QLineEdit *vid = ui().usbVidLineEdit;
    QLineEdit *pid = ui().usbPidLineEdit;
    // The fields start from the ids of the fixture's board.
    EXPECT_EQ(vid->text(), QStringLiteral("046D"));
    EXPECT_EQ(pid->text(), QStringLiteral("C077"));

    struct Case
    {
        QLineEdit *edit;
        std::function<void(QLineEdit *)> action;
        QString text;
        int id;
    };
    const Case cases[] = {
        // "x" after "0" is cut off again.
        {vid, [](QLineEdit *e) { typeInto(e, QStringLiteral("0x")); }, QStringLiteral("0"), 0},
        // Pasted text loses characters from its end until it is valid.
        {pid,
         [](QLineEdit *e) {
             e->selectAll();
             e->insert(QStringLiteral("12345"));
         },
         QStringLiteral("1234"), 0x1234},
        // An accepted text stays as typed, also after editing finished.
        {vid,
         [](QLineEdit *e) {
             typeInto(e, QStringLiteral("46d"));
             emit e->editingFinished();
         },
         QStringLiteral("46d"), 0x46D},
        // An empty field counts as 0.
        {vid,
         [](QLineEdit *e) {
             e->selectAll();
             QTest::keyClick(e, Qt::Key_Delete);
         },
         QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        c.action(c.edit);
        EXPECT_EQ(c.edit->text(), c.text);
        // Each accepted text is checked both in the panel's own id and in the stored setting.
        const bool is_vid = c.edit == vid;
        EXPECT_EQ(is_vid ? usb().usb_vid : usb().usb_pid, c.id);
        EXPECT_EQ(intCfg(is_vid ? FACE_I_USB_VID : FACE_I_USB_PID), c.id);
    }
    // Each new id searched again: nothing has pid 0x1234; with pid C077 and vid 0 the board of
    // vendor 0 is listed.
    EXPECT_EQ(ui().usbDevCBox->count(), 0);
    typeInto(pid, QStringLiteral("C077"));
    EXPECT_EQ(ui().usbDevCBox->count(), 1);

    // A filter that matches nothing empties the list; the chosen device stays remembered.
    const QString chosen = strCfg(FACE_S_USB_DEV);
    // A non-empty name makes the later equality prove the name was kept, not blank both times.
    EXPECT_FALSE(chosen.isEmpty());
    // "&MI_03" matches neither board, whose names end in "(MI_02)".
    typeInto(ui().usbFilterLineEdit, QStringLiteral("&MI_03"));
    EXPECT_EQ(strCfg(FACE_S_USB_FILTER), QStringLiteral("&MI_03"));
    EXPECT_EQ(ui().usbDevCBox->count(), 0);
    EXPECT_EQ(strCfg(FACE_S_USB_DEV), chosen);
}

// A stored name that is not plugged in is not overwritten by searches that find nothing.
TEST_F(UsbSetting, WithNoBoardPluggedInThePreferredBoardIsRemembered)
{
    const QString preferred = QStringLiteral("Second Board (MI_02)");
    gol::face_cfg->setStrCfg(QString::fromLatin1(FACE_S_USB_DEV), preferred);
    board->unplug();
    startWindow();
    EXPECT_EQ(ui().usbDevCBox->count(), 0);
    EXPECT_EQ(strCfg(FACE_S_USB_DEV), preferred);
    // Opening the device list searches again.
    auto *list = qobject_cast<MyQComboBox *>(ui().usbDevCBox);
    ASSERT_NE(list, nullptr);
    // Emitting clicked stands for the user opening the list, which starts a search.
    emit list->clicked();
    EXPECT_EQ(strCfg(FACE_S_USB_DEV), preferred);

    // Once it is plugged in again it is the one chosen, though another board is listed first.
    board->plug();
    addSecondBoard();
    emit list->clicked();
    // Both boards are listed, yet the current entry is the remembered second board, not the first
    // entry.
    EXPECT_EQ(ui().usbDevCBox->count(), 2);
    EXPECT_EQ(ui().usbDevCBox->currentText(), preferred);
    EXPECT_EQ(strCfg(FACE_S_USB_DEV), preferred);
}

// The information label shows the device only while it is open, however it was closed.
TEST_F(UsbSetting, ClosingClearsTheDeviceInformation)
{
    // The version string appears only while a device is open, so it tells an open view from a
    // closed one.
    const auto shows_device = [this] {
        return ui().devVersionLabel->text().contains(QStringLiteral("01-02-1234-12345678"));
    };
    const struct
    {
        const char *how;
        std::function<void()> close;
    } cases[] = {
        {"by hand", [this] { ui().usbOpenCtrlBt->click(); }},
        // Auto-open mode reports a stop or a lost board the same way.
        {"reported closed", [this] { usb().setOpenView(false, QString()); }},
    };
    startWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        openDevice();
        EXPECT_TRUE(shows_device());
        c.close();
        EXPECT_FALSE(usb().isOpen());
        EXPECT_FALSE(shows_device()) << ui().devVersionLabel->text().toStdString();
        // The cleared label still shows the MAC caption, only without a device behind it.
        EXPECT_TRUE(ui().devVersionLabel->text().contains(text(view_str::DEV_MAC_STR)));
        // Closes the channel so each case opens from a closed state, whichever way the view was
        // closed.
        dlg().usb_ctrl.close_device();
    }
}

// Auto-open mode leaves the list empty when it stops; the next hand open searches again instead of
// reusing that state.
TEST_F(UsbSetting, AfterAutoOpenModeAHandOpenListsTheOpenDevice)
{
    addSecondBoard();
    startWindow();
    // Turns auto-open on; the click at the end of this block turns it off again before the hand
    // open.
    ui().autoOpenCBox->click();
    // Auto-open mode reported the second board open, then closed when the mode stopped.
    usb().setOpenView(true, QStringLiteral("Second Board (MI_02)"));
    usb().setOpenView(false, QString());
    EXPECT_EQ(ui().usbDevCBox->count(), 0);
    ui().autoOpenCBox->click();

    openDevice();
    // The hand open lists both boards and opens and stores the first one.
    EXPECT_EQ(ui().usbDevCBox->count(), 2);
    EXPECT_EQ(ui().usbDevCBox->currentText(), QStringLiteral("RF Test Board (MI_02)"));
    EXPECT_EQ(strCfg(FACE_S_USB_DEV), QStringLiteral("RF Test Board (MI_02)"));
}

// resetFaceConfig reloads the panel from the stored settings; the box, its text and the Open
// button must follow the loaded value.
TEST_F(UsbSetting, AutoOpenBoxTextFollowsALoadedConfiguration)
{
    startWindow();
    // 1 comes before 0, so each pass changes the state instead of leaving it as it was.
    for (const int auto_open : {1, 0}) {
        gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_AUTO_OPEN), auto_open);
        dlg().resetFaceConfig();
        EXPECT_EQ(ui().autoOpenCBox->isChecked(), auto_open == 1);
        EXPECT_EQ(ui().autoOpenCBox->text(),
                  auto_open == 1 ? QStringLiteral("Auto") : QStringLiteral("Hand"));
        EXPECT_EQ(ui().usbOpenCtrlBt->isEnabled(), auto_open == 0);
    }
}

// Each click stores the new mode and swaps the buttons: auto mode enables Start without an open
// device and disables Open.
TEST_F(UsbSetting, AutoOpenBoxSwitchesWhichButtonsWork)
{
    startWindow();
    EXPECT_TRUE(ui().usbOpenCtrlBt->isEnabled());
    EXPECT_FALSE(ui().bluetoothStartBt->isEnabled());
    EXPECT_EQ(ui().autoOpenCBox->text(), QStringLiteral("Hand"));

    ui().autoOpenCBox->click();
    EXPECT_EQ(intCfg(FACE_I_AUTO_OPEN), 1);
    EXPECT_EQ(ui().autoOpenCBox->text(), QStringLiteral("Auto"));
    EXPECT_FALSE(ui().usbOpenCtrlBt->isEnabled());
    EXPECT_TRUE(ui().bluetoothStartBt->isEnabled());

    ui().autoOpenCBox->click();
    EXPECT_EQ(intCfg(FACE_I_AUTO_OPEN), 0);
    EXPECT_EQ(ui().autoOpenCBox->text(), QStringLiteral("Hand"));
    EXPECT_TRUE(ui().usbOpenCtrlBt->isEnabled());
    EXPECT_FALSE(ui().bluetoothStartBt->isEnabled());
}

TEST_F(UsbSetting, OpenThenCloseReturnsThePanelToClosed)
{
    startWindow();
    openDevice();
    expectOpenedView();
    // checkAllowOpen refuses while a device is open and allows again once it is closed.
    EXPECT_FALSE(dlg().checkAllowOpen());

    ui().usbOpenCtrlBt->click();
    EXPECT_FALSE(usb().isOpen());
    EXPECT_FALSE(dlg().usb_ctrl.isOpen());
    EXPECT_TRUE(dlg().checkAllowOpen());
    EXPECT_EQ(statusText(), statusHtml(view_str::DEV_NO_OPEN_STR, RED));
    EXPECT_EQ(ui().usbOpenCtrlBt->text(), QStringLiteral("Open Device"));
    EXPECT_TRUE(ui().usbVidLineEdit->isEnabled());
    EXPECT_TRUE(ui().autoOpenCBox->isEnabled());
    EXPECT_FALSE(ui().bluetoothStartBt->isEnabled());
}

} // namespace
