/*
 * Tests the 2.4G page without an open device: it shows the stored settings and their lists, it
 * clamps and stores what is typed into the number edits, it enables the end-report wait only for a
 * counted transmission, and it gives the start button the right text and colour for each state.
 * Every test builds the page through startPage, and the button test sets the run state fields
 * directly before redrawing the button.
 */
#include "Rf24gFixture.h"

#include "config/FaceConfig.h"
#include "rf_test/ButtonLook.h"
#include "rf_test/Rf24gRfTest.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <utility>

namespace {

using Rf24gPanel = Rf24gFixture;

TEST_F(Rf24gPanel, ShowsTheStoredSettingsAndTheirLists)
{
    startPage({{FACE_I_RF_24G_T_MODE, Rf24gRfTest::RF_24G_HOP_MODE},
               {FACE_I_RF_24G_CAR_CH, 78},
               {FACE_I_RF_24G_HOP_POW, 52},
               {FACE_I_RF_24G_TX_PHY, 1},
               {FACE_I_RF_24G_TX_COUNT, 5},
               {FACE_I_RF_24G_RX_V_MD, 0}});
    const QTabWidget *tab = page().rf24gRfModeTab;
    EXPECT_EQ(tab->currentIndex(), Rf24gRfTest::RF_24G_HOP_MODE);
    const QStringList tab_texts{tab->tabText(0), tab->tabText(1), tab->tabText(2), tab->tabText(3)};
    EXPECT_EQ(tab_texts, (QStringList{"Carrier", "Hop", "Tx", "Rx"}));
    // The carrier list runs from 2402 to 2480 MHz in 1 MHz steps, 79 entries, so the stored index
    // 78 shows 2480 MHz.
    EXPECT_EQ(page().rf24gCarrierChCbx->count(), 79);
    EXPECT_EQ(page().rf24gCarrierChCbx->currentText(), QStringLiteral("2480 MHz"));
    EXPECT_EQ(page().rf24gHopPowCbx->count(), 53);
    EXPECT_EQ(page().rf24gHopPowCbx->currentText(), QStringLiteral("7 dbm"));
    EXPECT_EQ(page().rf24gTxPhyCbx->currentText(), QStringLiteral("2M PHY"));
    EXPECT_EQ(page().rf24gTxCountLEdit->text(), QStringLiteral("5"));
    // The wait edit is enabled here because the stored packet count is 5, not 0.
    EXPECT_TRUE(page().rf24gTxWaitLEdit->isEnabled());
    EXPECT_EQ(page().rf24gTxWaitLEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(page().rf24gRxTimeEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(page().rf24gRxContEdit->text(), QStringLiteral("1000"));
    EXPECT_FALSE(page().rf24gRxMegViewCkBox->isChecked());
    // Hand-open mode: no test before a device is open.
    EXPECT_FALSE(page().rf24gStartBt->isEnabled());
    EXPECT_EQ(page().rf24gStartBt->text(), QStringLiteral("Start"));

    // A user's choice is stored at once.
    page().rf24gHopPowCbx->setCurrentIndex(45);
    // Each change is written to the configuration at once, without any confirmation step.
    EXPECT_EQ(intCfg(FACE_I_RF_24G_HOP_POW), 45);
    page().rf24gRxMegViewCkBox->click();
    EXPECT_EQ(intCfg(FACE_I_RF_24G_RX_V_MD), 1);
    page().rf24gRfModeTab->setCurrentIndex(Rf24gRfTest::RF_24G_RX_MODE);
    EXPECT_EQ(intCfg(FACE_I_RF_24G_T_MODE), Rf24gRfTest::RF_24G_RX_MODE);
}

TEST_F(Rf24gPanel, NumberEditsKeepOnlyValuesWithinTheirLimits)
{
    struct Case
    {
        const char *key;
        bool paste; // the whole text at once; otherwise typed key by key
        QString input;
        QString shown;
        int stored;
    };
    // Defaults: 0 packets, 10 s end-report wait, 5 s receive time, target 1000.
    const Case cases[] = {
        {FACE_I_RF_24G_TX_COUNT, false, "70000", "7000", 7000},
        {FACE_I_RF_24G_TX_COUNT, false, "-12", "12", 12},
        {FACE_I_RF_24G_TX_COUNT, true, "1a2", "1", 1},
        {FACE_I_RF_24G_TX_WAIT, false, "10001", "1000", 1000},
        {FACE_I_RF_24G_TX_WAIT, false, "0", "", 1000},
        {FACE_I_RF_24G_RX_WAIT, false, "0", "", 5},
        {FACE_I_RF_24G_RX_WAIT, true, "007", "007", 7},
        {FACE_I_RF_24G_RX_OBJ, false, "0", "", 1000},
        {FACE_I_RF_24G_RX_OBJ, false, "100001", "10000", 10000},
        {FACE_I_RF_24G_RX_OBJ, true, "100000", "100000", 100000},
    };
    startPage();
    const std::map<QString, QLineEdit *> edits{
        {FACE_I_RF_24G_TX_COUNT, page().rf24gTxCountLEdit},
        {FACE_I_RF_24G_TX_WAIT, page().rf24gTxWaitLEdit},
        {FACE_I_RF_24G_RX_WAIT, page().rf24gRxTimeEdit},
        {FACE_I_RF_24G_RX_OBJ, page().rf24gRxContEdit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.key, c.input).toStdString());
        QLineEdit *edit = edits.at(c.key);
        if (c.paste) {
            edit->setFocus();
            edit->selectAll();
            edit->insert(c.input);
        } else {
            // When typed, the key that would cross a limit is refused: 70000 stops at 7000, and
            // 100001 stops at 10000, while the pasted 100000 is kept as it is.
            typeInto(edit, c.input);
        }
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(intCfg(c.key), c.stored);
        // Leaving an empty edit shows the stored value again.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), c.shown.isEmpty() ? QString::number(c.stored) : c.shown);
    }
}

TEST_F(Rf24gPanel, TheEndReportWaitIsEditableOnlyForACountedTransmission)
{
    startPage({{FACE_I_RF_24G_TX_COUNT, 5}});
    EXPECT_TRUE(page().rf24gTxWaitLEdit->isEnabled());
    // A count of 0 disables the wait edit, and any count above it enables the edit again.
    for (const auto &[count, enabled] : {std::pair{"0", false}, std::pair{"1", true}}) {
        typeInto(page().rf24gTxCountLEdit, QString::fromLatin1(count));
        EXPECT_EQ(page().rf24gTxWaitLEdit->isEnabled(), enabled) << count;
    }
}

TEST_F(Rf24gPanel, StartButtonLooks)
{
    struct Case
    {
        bool running;
        bool auto_open;
        int mode;
        int tx_count;
        const char *text;
        QColor colour;
    };
    const QColor start(0, 200, 0);
    const QColor stop(200, 0, 0);
    const QColor runing(255, 100, 0);
    const Case cases[] = {
        {false, false, Rf24gRfTest::RF_24G_RX_MODE, 0, "Start", start},
        {true, false, Rf24gRfTest::RF_24G_CARRIER_MODE, 0, "Stop", stop},
        {true, false, Rf24gRfTest::RF_24G_HOP_MODE, 0, "Stop", stop},
        {true, false, Rf24gRfTest::RF_24G_TX_MODE, 0, "Stop", stop},
        {true, false, Rf24gRfTest::RF_24G_TX_MODE, 5, "Runing ...", runing},
        {true, false, Rf24gRfTest::RF_24G_RX_MODE, 0, "Runing ...", runing},
        {true, true, Rf24gRfTest::RF_24G_TX_MODE, 5, "Stop", stop},
        {true, true, Rf24gRfTest::RF_24G_RX_MODE, 0, "Stop", stop},
    };
    startPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.auto_open << c.mode << c.tx_count);
        // The fields are set directly and the button is redrawn, with no run actually started. In
        // hand-open mode a counted transmission and a receive run show "Runing ..."; in auto-open
        // mode they show Stop.
        rf().run_state = c.running;
        usb().auto_state = c.auto_open;
        rf().rf_mode = c.mode;
        rf().tx_count = c.tx_count;
        rf().reflashStartBtView();
        EXPECT_EQ(page().rf24gStartBt->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(ButtonLook::textColor(page().rf24gStartBt), c.colour);
    }
    // Puts back the run and auto-open flags that the cases set directly.
    rf().run_state = false;
    usb().auto_state = false;
}

} // namespace
