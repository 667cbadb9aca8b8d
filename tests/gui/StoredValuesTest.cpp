/*
 * Checks how the window and the configuration store handle values they cannot accept. The first
 * test writes one key=value line per case into a temporary settings file and reads it through
 * gol::face_cfg. It then opens the window and compares, case by case, the text the named widget
 * shows with the integer the store now holds. The second test compares each list setting's stored
 * range with the entry count of the combo box that shows it. The 2.4G page must be built with
 * ensurePage before findChild can reach its widgets.
 */
#include "RfTestFixture.h"

#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "main_face/MainDlg.h"
#include "rf_test/Rf24gRfTest.h"
#include "rf_test/RfTestDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StoredValues : public RfTestFixture
{
protected:
    // What the widget of that name shows: a combo box's entry, an edit's text, a button's
    // tick, a tab widget's page.
    QString shown(const char *name) const
    {
        // findChild searches every descendant of the main dialog by object name and gives nullptr
        // when none matches. Each qobject_cast below then fails too, so a misspelt or missing
        // widget shows up as the readable fallback text instead of a crash.
        QWidget *widget = main_dlg->findChild<QWidget *>(QLatin1String(name));
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            return box->currentText();
        }
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            return edit->text();
        }
        // Covers check boxes and radio buttons alike, so the device-mode radio button and the RSSI
        // check box both compare as "ticked" or "not ticked".
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            return button->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            return QString::number(tabs->currentIndex());
        }
        return QStringLiteral("no widget ") + QLatin1String(name);
    }
};

// Values a settings or configuration file holds outside their field's range are shown and
// stored as the default, so the field and the store agree.
TEST_F(StoredValues, OutOfRangeValuesAreShownAndStoredAsTheDefault)
{
    // One row per setting: its key, the out-of-range text written for it, the widget that shows
    // it, the text that widget must show and the integer the store must hold afterwards. Edits
    // show the default in their own form: the stored 1133 appears as 046D, its four hexadecimal
    // digits.
    const struct
    {
        const char *key;
        const char *stored;
        const char *widget;
        const char *shown;
        int value;
    } cases[] = {
        {FACE_I_USB_VID, "70000", "usbVidLineEdit", "046D", 1133},
        {FACE_I_USB_PID, "-1", "usbPidLineEdit", "C077", 49271},
        {FACE_I_AUTO_OPEN, "2", "autoOpenCBox", "not ticked", 0},
        {FACE_I_DEV_MODE, "7", "bluetoothRadioBt", "ticked", 0},
        {FACE_I_BLUETOOTH_T_MODE, "3", "bluetoothRfModeTab", "0", 0},
        {FACE_I_BLUETOOTH_TX_CH, "40", "bluetoothTxChCbx", "2402 MHz", 0},
        {FACE_I_BLUETOOTH_TX_D_LEN, "256", "bluetoothTxDataLenCbx", "37 Bytes", 37},
        {FACE_I_BLUETOOTH_TX_PHY, "-2147483648", "bluetoothTxPhyCbx", "1M PHY", 0},
        {FACE_I_BLUETOOTH_TX_POW, "2147483647", "bluetoothTxPowCbx", "-45 dBm", 0},
        {FACE_I_BLUETOOTH_TX_PK_N, "65536", "bluetoothTxPackNumLEdit", "1000", 1000},
        {FACE_I_BLUETOOTH_TX_CONT, "123456", "bluetoothTxContLEdit", "1", 1},
        {FACE_I_BLUETOOTH_RX_PHY, "3", "bluetoothRxPhyCbx", "1M PHY", 0},
        {FACE_I_BLUETOOTH_RX_RSSI, "5", "bluetoothRdRssiCkBox", "ticked", 1},
        {FACE_I_RF_24G_TX_CH, "79", "rf24gTxFreqCbx", "2402 MHz", 0},
        {FACE_I_RF_24G_RX_CH, "78", "rf24gRxChCbx", "2480 MHz", 78},
        {FACE_I_RF_24G_HOP_POW, "53", "rf24gHopPowCbx", "-45 dbm", 0},
        {FACE_I_RF_24G_TX_WAIT, "10001", "rf24gTxWaitLEdit", "10", 10},
        {FACE_I_RF_24G_RX_WAIT, "0", "rf24gRxTimeEdit", "5", 5},
        {FACE_I_RF_24G_RX_OBJ, "100001", "rf24gRxContEdit", "1000", 1000},
    };
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const auto &c : cases) {
        file.write(QByteArray(c.key) + '=' + c.stored + '\n');
    }
    file.close();
    const ConfigReadReport report = gol::face_cfg->readConfig(file.fileName());
    EXPECT_EQ(report.settings, int(std::size(cases)));
    // The 2.4G receive channel row writes 78 and expects 78, so it is the only row read unchanged;
    // every other row counts as corrected, one fewer than the rows.
    EXPECT_EQ(report.corrected, int(std::size(cases)) - 1);

    startWindow();
    // The window starts on the Bluetooth page; the 2.4G page shows the values read before it
    // was built.
    dlg().rf24g_rf_test->ensurePage();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        EXPECT_EQ(shown(c.widget), QLatin1String(c.shown));
        // Store and widget must agree: for the data length 256 the box shows "37 Bytes" and the
        // store holds 37, not the 256 that was read.
        EXPECT_EQ(gol::face_cfg->getIntCfg(QLatin1String(c.key)), c.value);
    }
}

// The ranges of the store are those of the panels' lists.
TEST_F(StoredValues, RangesOfListSettingsMatchThePanelLists)
{
    const struct
    {
        const char *key;
        const char *widget;
    } lists[] = {
        {FACE_I_BLUETOOTH_TX_CH, "bluetoothTxChCbx"},
        {FACE_I_BLUETOOTH_TX_D_LEN, "bluetoothTxDataLenCbx"},
        {FACE_I_BLUETOOTH_TX_PLD, "bluetoothTxPayloadCbx"},
        {FACE_I_BLUETOOTH_TX_PHY, "bluetoothTxPhyCbx"},
        {FACE_I_BLUETOOTH_TX_POW, "bluetoothTxPowCbx"},
        {FACE_I_BLUETOOTH_RX_CH, "bluetoothRxChCbx"},
        {FACE_I_BLUETOOTH_RX_PHY, "bluetoothRxPhyCbx"},
        {FACE_I_BLUETOOTH_RX_MODU, "bluetoothRxModuIdxCbx"},
        {FACE_I_BLUETOOTH_CAR_CH, "bluetoothCarrierChCbx"},
        {FACE_I_BLUETOOTH_CAR_POW, "bluetoothCarrierPowCbx"},
        {FACE_I_RF_24G_CAR_CH, "rf24gCarrierChCbx"},
        {FACE_I_RF_24G_CAR_POW, "rf24gCarrierPowCbx"},
        {FACE_I_RF_24G_HOP_POW, "rf24gHopPowCbx"},
        {FACE_I_RF_24G_HOP_PHY, "rf24gHopPhyCbx"},
        {FACE_I_RF_24G_TX_CH, "rf24gTxFreqCbx"},
        {FACE_I_RF_24G_TX_POW, "rf24gTxPowCbx"},
        {FACE_I_RF_24G_TX_PHY, "rf24gTxPhyCbx"},
        {FACE_I_RF_24G_RX_CH, "rf24gRxChCbx"},
        {FACE_I_RF_24G_RX_PHY, "rf24gRxPhyCbx"},
    };
    startWindow();
    // Built here, as in the first test, so that the 2.4G combo boxes exist for findChild.
    dlg().rf24g_rf_test->ensurePage();
    for (const auto &l : lists) {
        const auto *box = main_dlg->findChild<QComboBox *>(QLatin1String(l.widget));
        // ASSERT ends the test at a missing box, since count() below would otherwise be called
        // through a null pointer.
        ASSERT_NE(box, nullptr) << l.widget;
        // The range is zero-based and inclusive, so a box with three entries must give the pair
        // (0, 2).
        EXPECT_EQ(FaceConfig::getIntRange(QLatin1String(l.key)),
                  std::make_pair(0, box->count() - 1))
            << l.key;
    }
}

} // namespace
