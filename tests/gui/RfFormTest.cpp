/*
 * Checks with GoogleTest that a newly built RfTestDlg, backed by a SimBackend, matches its form.
 * It checks that every named widget and layout exists with the expected class and font, and that
 * combo boxes carry their size policies. It also checks layout margins and spacing, the label and
 * control in each listed grid row, the initial state, the splitter arrangement, and labels that
 * must not change between languages. The RfForm fixture builds a fresh dialog before each test and
 * provides find() for name lookups, while each test walks a table of expectations and tags
 * failures with SCOPED_TRACE so the failing name is reported.
 */
#include "GuiContext.h"

#include "SimBackend.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "rf_test/RfTestDlg.h"
#include "splitter/Splitter.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// GoogleTest creates a new fixture object for every TEST_F, so SetUp runs before each test and no
// widget state or checked radio button carries over from one test to the next.
class RfForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called before the dialog is constructed, so whatever it resets is already in place when
        // RfTestDlg builds its widgets.
        GuiContext::reset();
        // A null parent makes the dialog a top-level window; the unique_ptr owns it, so it and its
        // Qt child widgets are destroyed when the fixture goes away after each test.
        dlg = std::make_unique<RfTestDlg>(nullptr, std::make_shared<SimBackend>());
        // The 2.4G page's own form is built when the page is first shown.
        dlg->buildRf24gPage();
    }

    // Looks up a widget or layout by object name, returning nullptr if no object has that name or
    // if the match is not a T, since qobject_cast yields null on a type mismatch.
    template <class T> T *find(const char *name) const
    {
        // findChild searches only descendants and never the object itself, so the dialog's own
        // name, "rf_face" in the table, has to be matched here first.
        if (dlg->objectName() == QLatin1String(name)) {
            return qobject_cast<T *>(dlg.get());
        }
        // The search is recursive through all descendants, so names nested inside tabs, pages and
        // layouts resolve; if two children share a name, only the one found first is returned.
        return dlg->findChild<T *>(QLatin1String(name));
    }

    // Recreated in every SetUp; tests read its public members such as splitter, device_mode and
    // status_state directly.
    std::unique_ptr<RfTestDlg> dlg;
};

// One expected entry of the form: an object name, the class it must be or derive from, and its
// expected font.
struct Item
{
    const char *name;
    // Compared with QObject::inherits, so an object of a subclass also passes.
    const char *qt_class;
    int point_size; // widgets: expected font size; layouts: 0
    // Expected font weight; only checked for widgets, since layouts are skipped before any font
    // check.
    bool bold;
};

// Every widget and layout of the form, its class and its font ("Times New Roman").
const Item FORM_ITEMS[] = {
    {"rf_face", "QDialog", 10, false},
    {"rfFaceLayout", "QHBoxLayout", 0, false},
    {"rfLeftWidget", "QWidget", 10, false},
    {"rfLeftWidgetLayout", "QVBoxLayout", 0, false},
    {"rfRightWidget", "QWidget", 10, false},
    {"rfRightWidgetLayout", "QVBoxLayout", 0, false},
    {"usbSettingGroupBox", "QGroupBox", 10, false},
    {"usbSettingLayout", "QVBoxLayout", 0, false},
    {"usbGridLayout", "QGridLayout", 0, false},
    {"usbVidLabel", "QLabel", 10, false},
    {"usbVidLineEdit", "QLineEdit", 10, true},
    {"usbPidLabel", "QLabel", 10, false},
    {"usbPidLineEdit", "QLineEdit", 10, true},
    {"usbFilterLabel", "QLabel", 10, false},
    {"usbFilterLineEdit", "QLineEdit", 10, true},
    {"usbDeviceLabel", "QLabel", 10, false},
    {"usbDevCBox", "QComboBox", 10, true},
    {"horizontalLayout", "QHBoxLayout", 0, false},
    {"autoOpenCBox", "QCheckBox", 10, false},
    {"usbOpenCtrlBt", "QPushButton", 12, false},
    {"devVersionLabel", "QLabel", 10, false},
    {"bluetoothDevLayout", "QHBoxLayout", 0, false},
    {"bluetoothRadioBt", "QRadioButton", 10, false},
    {"rf24gRadioBt", "QRadioButton", 10, false},
    {"stackedWidget", "QStackedWidget", 10, false},
    {"bluetoothRfPage", "QWidget", 10, false},
    {"bluetoothPageLayout", "QVBoxLayout", 0, false},
    {"bluetoothRfModeTab", "QTabWidget", 10, false},
    {"bluetoothTxTab", "QWidget", 10, false},
    {"bluetoothRxTab", "QWidget", 10, false},
    {"bluetoothCarrierTab", "QWidget", 10, false},
    {"bluetoothStartLayout", "QHBoxLayout", 0, false},
    {"bluetoothStartBt", "QPushButton", 14, false},
    {"bluetoothTxTabLayout", "QGridLayout", 0, false},
    {"bluetoothTxFreqLabel", "QLabel", 10, false},
    {"bluetoothTxChCbx", "QComboBox", 12, true},
    {"bluetoothTxDataLenLabel", "QLabel", 10, false},
    {"bluetoothTxDataLenCbx", "QComboBox", 12, true},
    {"bluetoothTxPkPldLabel", "QLabel", 10, false},
    {"bluetoothTxPayloadCbx", "QComboBox", 12, true},
    {"bluetoothTxPhyLabel", "QLabel", 10, false},
    {"bluetoothTxPhyCbx", "QComboBox", 12, true},
    {"bluetoothTxPowerLabel", "QLabel", 10, false},
    {"bluetoothTxPowCbx", "QComboBox", 12, true},
    {"bluetoothTxPackNumLabel", "QLabel", 10, false},
    {"bluetoothTxPackLayout", "QHBoxLayout", 0, false},
    {"bluetoothTxPackNumLEdit", "QLineEdit", 12, true},
    {"bluetoothTxPknExpLabel", "QLabel", 9, false},
    {"bluetoothTxContLabel", "QLabel", 10, false},
    {"bluetoothTxContLEdit", "QLineEdit", 12, true},
    {"bluetoothRxTabLayout", "QVBoxLayout", 0, false},
    {"bluetoothRxGridLayout", "QGridLayout", 0, false},
    {"bluetoothRxFreqLabel", "QLabel", 10, false},
    {"bluetoothRxChCbx", "QComboBox", 12, true},
    {"bluetoothRxPhyLabel", "QLabel", 10, false},
    {"bluetoothRxPhyCbx", "QComboBox", 12, true},
    {"bluetoothRxModuLabel", "QLabel", 10, false},
    {"bluetoothRxModuIdxCbx", "QComboBox", 12, true},
    {"bluetoothReadRxLayout", "QHBoxLayout", 0, false},
    {"bluetoothRxReadRxCntBt", "QPushButton", 12, false},
    {"bluetoothRdRssiCkBox", "QCheckBox", 12, false},
    {"bluetoothRxMegLayout", "QHBoxLayout", 0, false},
    {"bluetoothRxMegViewCkBox", "QCheckBox", 12, false},
    {"bluetoothCarrierTabLayout", "QGridLayout", 0, false},
    {"bluetoothCarrierFreqLabel", "QLabel", 10, false},
    {"bluetoothCarrierChCbx", "QComboBox", 12, true},
    {"bluetoothCarrierPowerLabel", "QLabel", 10, false},
    {"bluetoothCarrierPowCbx", "QComboBox", 12, true},
    {"rf24gRfPage", "QWidget", 10, false},
    {"rf24gRfPageLayout", "QVBoxLayout", 0, false},
    {"rf24gRfModeTab", "QTabWidget", 10, false},
    {"rf24gCarrierTab", "QWidget", 10, false},
    {"rf24gHopTab", "QWidget", 10, false},
    {"rf24gTxTab", "QWidget", 10, false},
    {"rf24gRxTab", "QWidget", 10, false},
    {"rf24gStartLayout", "QHBoxLayout", 0, false},
    {"rf24gStartBt", "QPushButton", 14, false},
    {"rf24gCarrierTabLayout", "QGridLayout", 0, false},
    {"rf24gCarrierFreqLabel", "QLabel", 10, false},
    {"rf24gCarrierChCbx", "QComboBox", 12, true},
    {"rf24gCarrierPowerLabel", "QLabel", 10, false},
    {"rf24gCarrierPowCbx", "QComboBox", 12, true},
    {"rf24gHopTabLayout", "QGridLayout", 0, false},
    {"rf24gHopPowerLabel", "QLabel", 10, false},
    {"rf24gHopPowCbx", "QComboBox", 12, true},
    {"rf24gHopPhyLabel", "QLabel", 10, false},
    {"rf24gHopPhyCbx", "QComboBox", 12, true},
    {"rf24gTxTabLayout", "QGridLayout", 0, false},
    {"rf24gTxFreqLabel", "QLabel", 10, false},
    {"rf24gTxFreqCbx", "QComboBox", 12, true},
    {"rf24gTxPowLabel", "QLabel", 10, false},
    {"rf24gTxPowCbx", "QComboBox", 12, true},
    {"rf24gTxPhyLabel", "QLabel", 10, false},
    {"rf24gTxPhyCbx", "QComboBox", 12, true},
    {"rf24gTxPknLabel", "QLabel", 10, false},
    {"rf24gTxCountLayout", "QHBoxLayout", 0, false},
    {"rf24gTxCountLEdit", "QLineEdit", 12, true},
    {"rf24gTxCountRxpLabel", "QLabel", 9, false},
    {"rf24gTxWaitLabel", "QLabel", 10, false},
    {"rf24gTxWaitLEdit", "QLineEdit", 12, true},
    {"rf24gRxLayout", "QVBoxLayout", 0, false},
    {"rf24gRxGridLayout", "QGridLayout", 0, false},
    {"rf24gRxFreqLabel", "QLabel", 10, false},
    {"rf24gRxChCbx", "QComboBox", 12, true},
    {"rf24gRxPhyLabel", "QLabel", 10, false},
    {"rf24gRxPhyCbx", "QComboBox", 12, true},
    {"rf24gRxTimeLabel", "QLabel", 10, false},
    {"rf24gRxTimeEdit", "QLineEdit", 12, true},
    {"rf24gRxContLabel", "QLabel", 10, false},
    {"rf24gRxContEdit", "QLineEdit", 12, true},
    {"rf24gRxMegLayout", "QHBoxLayout", 0, false},
    {"rf24gRxMegViewCkBox", "QCheckBox", 12, false},
    {"rf24gRxWaiTimeLabel", "QLabel", 24, true},
    {"rfLogTabWidget", "QTabWidget", 10, false},
    {"rfTestLogTab", "QWidget", 10, false},
    {"testLogLayout", "QVBoxLayout", 0, false},
    {"rfTestLogPTE", "QPlainTextEdit", 10, false},
    {"rfTranLogTab", "QWidget", 10, false},
    {"tranLogLayout", "QVBoxLayout", 0, false},
    {"rfTranLogPTE", "QPlainTextEdit", 10, false},
};

// Walks the whole FORM_ITEMS table, so adding a widget to the form without adding it here goes
// unnoticed, while a name removed from the form fails the ASSERT below.
TEST_F(RfForm, EveryNameResolvesToItsKindAndFont)
{
    for (const Item &item : FORM_ITEMS) {
        SCOPED_TRACE(item.name);
        // Looked up as QObject so that widgets and layouts, which share no other common base, can
        // both be found.
        QObject *object = find<QObject>(item.name);
        ASSERT_NE(object, nullptr);
        // On failure the actual class name is streamed into the message, which helps when a widget
        // was replaced by a different kind.
        EXPECT_TRUE(object->inherits(item.qt_class)) << object->metaObject()->className();
        // A point size of 0 marks a layout: the test confirms the object really is a QLayout and
        // then skips the font checks, which apply only to widgets.
        if (item.point_size == 0) {
            EXPECT_NE(qobject_cast<QLayout *>(object), nullptr);
            continue;
        }
        // Every entry with a nonzero size is a widget, so the cast is expected to succeed; font()
        // gives the font the widget actually resolves, including one inherited from its parent.
        const QFont font = qobject_cast<QWidget *>(object)->font();
        EXPECT_EQ(font.family(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(font.bold(), item.bold);
        // QFont::pointSize() returns -1 when a font was set by pixel size, so a positive value is
        // compared directly with the table.
        if (font.pointSize() > 0) {
            EXPECT_EQ(font.pointSize(), item.point_size);
        } else {
            // A combo box that replaced the form's keeps its font at the font's line height.
            QFont form_font(QStringLiteral("Times New Roman"), item.point_size);
            form_font.setBold(item.bold);
            // For example, for bluetoothTxChCbx the pixel size must equal the line height
            // QFontMetrics reports for a bold 12-point Times New Roman font.
            EXPECT_EQ(font.pixelSize(), QFontMetrics(form_font).height());
        }
    }
}

// Every listed combo box must expand horizontally and have a minimum contents length of 0; only
// the vertical policy and the size-adjust mode vary from case to case.
TEST_F(RfForm, ComboBoxesCarryThePoliciesTheReplacementsCopy)
{
    using P = QSizePolicy;
    const struct
    {
        const char *name;
        P::Policy vertical;
        bool adjust_to_contents;
    } cases[] = {
        {"bluetoothTxChCbx", P::Preferred, true},
        {"bluetoothTxDataLenCbx", P::Preferred, true},
        {"bluetoothTxPayloadCbx", P::Fixed, true},
        {"bluetoothTxPhyCbx", P::Fixed, true},
        {"bluetoothTxPowCbx", P::Fixed, true},
        {"bluetoothRxChCbx", P::Preferred, true},
        {"bluetoothRxPhyCbx", P::Preferred, true},
        {"bluetoothRxModuIdxCbx", P::Preferred, true},
        {"bluetoothCarrierChCbx", P::Preferred, true},
        {"bluetoothCarrierPowCbx", P::Preferred, false},
        {"rf24gCarrierChCbx", P::Preferred, true},
        {"rf24gCarrierPowCbx", P::Preferred, false},
        {"rf24gHopPowCbx", P::Preferred, false},
        {"rf24gHopPhyCbx", P::Fixed, false},
        {"rf24gTxFreqCbx", P::Fixed, false},
        {"rf24gTxPowCbx", P::Fixed, false},
        {"rf24gTxPhyCbx", P::Fixed, false},
        {"rf24gRxChCbx", P::Preferred, true},
        {"rf24gRxPhyCbx", P::Preferred, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *box = find<QComboBox>(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->sizePolicy().horizontalPolicy(), P::Expanding);
        EXPECT_EQ(box->sizePolicy().verticalPolicy(), c.vertical);
        // True expects AdjustToContents, which resizes the box whenever its items change; false
        // expects AdjustToContentsOnFirstShow, which sizes it once when it is first shown.
        EXPECT_EQ(box->sizeAdjustPolicy(), c.adjust_to_contents
                                               ? QComboBox::AdjustToContents
                                               : QComboBox::AdjustToContentsOnFirstShow);
        EXPECT_EQ(box->minimumContentsLength(), 0);
    }
    // The device box is checked separately because none of the shared expectations hold for it:
    // Preferred by Fixed policies and a minimum contents length of 5.
    auto *device_box = find<QComboBox>("usbDevCBox");
    EXPECT_EQ(device_box->sizePolicy(), P(P::Preferred, P::Fixed));
    EXPECT_EQ(device_box->minimumContentsLength(), 5);
    EXPECT_EQ(device_box->sizeAdjustPolicy(), QComboBox::AdjustToContents);
}

// Margins and spacing are compared per layout, and any value given as d is skipped rather than
// compared.
TEST_F(RfForm, LayoutsHaveTheirMarginsAndSpacing)
{
    // Because -1 serves as the skip marker, a side or spacing that is actually expected to be -1
    // cannot be asserted in this table.
    const int d = -1; // Qt's default, left as it is
    const struct
    {
        const char *name;
        QMargins margins;
        int spacing;
    } cases[] = {
        {"rfFaceLayout", {0, 5, 0, 0}, 0},
        {"rfLeftWidgetLayout", {5, 5, 5, 5}, 5},
        {"rfRightWidgetLayout", {5, 5, 5, 5}, 5},
        {"usbSettingLayout", {5, 5, 5, 5}, 5},
        {"usbGridLayout", {0, 0, 0, 0}, 5},
        {"bluetoothDevLayout", {5, 5, 5, 5}, d},
        {"bluetoothPageLayout", {0, 0, 0, 0}, d},
        {"bluetoothStartLayout", {d, d, d, 0}, 0},
        {"bluetoothTxTabLayout", {5, 5, 5, 5}, 5},
        {"bluetoothTxPackLayout", {d, d, d, 0}, 8},
        {"bluetoothRxTabLayout", {5, 5, 5, 5}, 5},
        {"bluetoothRxGridLayout", {0, 0, 0, 0}, 5},
        {"bluetoothReadRxLayout", {d, d, d, 0}, 8},
        {"bluetoothRxMegLayout", {d, d, d, 0}, 0},
        {"bluetoothCarrierTabLayout", {5, 5, 5, 5}, 5},
        {"rf24gRfPageLayout", {0, 0, 0, 0}, d},
        {"rf24gStartLayout", {d, d, d, 0}, d},
        {"rf24gCarrierTabLayout", {5, 5, 5, 5}, 5},
        {"rf24gHopTabLayout", {5, 5, 5, 5}, 5},
        {"rf24gTxTabLayout", {5, 5, 5, 5}, 5},
        {"rf24gRxLayout", {5, 5, 5, 5}, 5},
        {"rf24gRxGridLayout", {0, 0, 0, 0}, 5},
        {"rf24gRxMegLayout", {d, d, d, 0}, 0},
        {"testLogLayout", {5, 5, 5, 5}, 5},
        {"tranLogLayout", {5, 5, 5, 5}, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *layout = find<QLayout>(c.name);
        ASSERT_NE(layout, nullptr);
        const QMargins m = layout->contentsMargins();
        // The expected and actual margins are unpacked into arrays in left, top, right, bottom
        // order so each side can be skipped on its own; a failure message "side 1" therefore means
        // the top margin.
        const int expected[] = {c.margins.left(), c.margins.top(), c.margins.right(),
                                c.margins.bottom()};
        const int actual[] = {m.left(), m.top(), m.right(), m.bottom()};
        for (int side = 0; side < 4; ++side) {
            // For example, bluetoothStartLayout's {d, d, d, 0} checks only that the bottom margin
            // is 0 and leaves the other three sides unchecked.
            if (expected[side] != d) {
                EXPECT_EQ(actual[side], expected[side]) << "side " << side;
            }
        }
        if (c.spacing != d) {
            EXPECT_EQ(layout->spacing(), c.spacing);
        }
    }
}

// Each case names a grid, a row, the label expected in column 0 and the control expected in column
// 1.
TEST_F(RfForm, GridRowsHoldTheirLabelAndControl)
{
    const struct
    {
        const char *grid;
        int row;
        const char *label;
        const char *control;
    } cases[] = {
        {"usbGridLayout", 3, "usbDeviceLabel", "usbDevCBox"},
        {"bluetoothTxTabLayout", 0, "bluetoothTxFreqLabel", "bluetoothTxChCbx"},
        {"bluetoothTxTabLayout", 4, "bluetoothTxPowerLabel", "bluetoothTxPowCbx"},
        {"bluetoothTxTabLayout", 6, "bluetoothTxContLabel", "bluetoothTxContLEdit"},
        {"bluetoothRxGridLayout", 2, "bluetoothRxModuLabel", "bluetoothRxModuIdxCbx"},
        {"bluetoothCarrierTabLayout", 1, "bluetoothCarrierPowerLabel", "bluetoothCarrierPowCbx"},
        {"rf24gHopTabLayout", 1, "rf24gHopPhyLabel", "rf24gHopPhyCbx"},
        {"rf24gTxTabLayout", 4, "rf24gTxWaitLabel", "rf24gTxWaitLEdit"},
        {"rf24gRxGridLayout", 3, "rf24gRxContLabel", "rf24gRxContEdit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        auto *grid = find<QGridLayout>(c.grid);
        ASSERT_NE(grid, nullptr);
        // Both cells are asserted to be non-null first, because the lines below call widget() on
        // them.
        ASSERT_NE(grid->itemAtPosition(c.row, 0), nullptr);
        ASSERT_NE(grid->itemAtPosition(c.row, 1), nullptr);
        // The cast returns null if column 0 holds a different widget type, which the next
        // assertion reports.
        auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(c.row, 0)->widget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->objectName(), QLatin1String(c.label));
        // An exact comparison, so a label with extra or different alignment flags fails even if it
        // is still right-aligned.
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        // Column 1 is checked only by name, so any widget type is accepted there.
        EXPECT_EQ(grid->itemAtPosition(c.row, 1)->widget()->objectName(), QLatin1String(c.control));
    }
}

// Checks the values present right after SetUp, that is, after construction and buildRf24gPage and
// before any test interaction.
TEST_F(RfForm, InitialStateBeforeTheControllersRun)
{
    EXPECT_EQ(find<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    EXPECT_EQ(find<QTabWidget>("bluetoothRfModeTab")->currentIndex(), 0);
    // Unlike the other tab widgets, the 2.4G mode tabs start on their second tab (index 1) rather
    // than the first.
    EXPECT_EQ(find<QTabWidget>("rf24gRfModeTab")->currentIndex(), 1);
    EXPECT_EQ(find<QTabWidget>("rfLogTabWidget")->currentIndex(), 0);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("rf_face"));
    EXPECT_EQ(dlg->device_mode, BLUETOOTH_DEVICE);
    EXPECT_EQ(dlg->status_state, -1);

    auto *bluetooth = find<QRadioButton>("bluetoothRadioBt");
    auto *rf24g = find<QRadioButton>("rf24gRadioBt");
    EXPECT_FALSE(bluetooth->isChecked());
    EXPECT_FALSE(rf24g->isChecked());
    // Neither radio button starts checked, and they share one parent; QRadioButton is
    // auto-exclusive by default, so checking one later unchecks the other.
    EXPECT_EQ(bluetooth->parent(), rf24g->parent());

    for (const char *name : {"rfTestLogPTE", "rfTranLogPTE"}) {
        auto *pane = find<QPlainTextEdit>(name);
        EXPECT_TRUE(pane->isReadOnly());
        EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
    }
    // maxLength stops the line edit from accepting more than five typed characters.
    EXPECT_EQ(find<QLineEdit>("bluetoothTxPackNumLEdit")->maxLength(), 5);
    EXPECT_EQ(find<QLineEdit>("bluetoothTxPackNumLEdit")->maximumWidth(), 80);
    EXPECT_EQ(find<QLineEdit>("bluetoothTxContLEdit")->maxLength(), 5);
    EXPECT_EQ(find<QWidget>("bluetoothStartBt")->minimumWidth(), 120);
    EXPECT_EQ(find<QWidget>("rf24gStartBt")->minimumWidth(), 120);
    EXPECT_EQ(find<QWidget>("usbOpenCtrlBt")->minimumWidth(), 100);
    EXPECT_EQ(find<QWidget>("bluetoothRfModeTab")->minimumWidth(), 120);
    EXPECT_EQ(find<QLabel>("rf24gRxWaiTimeLabel")->alignment(), Qt::AlignCenter);
}

// Checks that rfFaceLayout holds only the splitter, that the splitter holds the left and right
// halves in that order, and the sizes those halves receive once the dialog is shown.
TEST_F(RfForm, TheHalvesSitInTheSplitter)
{
    // Asserted first because every later line dereferences the splitter.
    ASSERT_NE(dlg->splitter, nullptr);
    auto *face_layout = find<QLayout>("rfFaceLayout");
    ASSERT_EQ(face_layout->count(), 1);
    EXPECT_EQ(face_layout->itemAt(0)->widget(), dlg->splitter);
    ASSERT_EQ(dlg->splitter->count(), 2);
    EXPECT_EQ(dlg->splitter->widget(0), find<QWidget>("rfLeftWidget"));
    EXPECT_EQ(dlg->splitter->widget(1), find<QWidget>("rfRightWidget"));
    EXPECT_EQ(dlg->splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(dlg->splitter->handleWidth(), 6);
    // At the form's width the requested 300 : 737 split is scaled to the 1031 pixels beside the
    // 6-pixel handle.
    dlg->show();
    // Waits until the window is actually exposed, because the dialog's width and the splitter
    // sizes are only final after the dialog has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    // 1037 pixels is the 1031 pixels shared by the two halves plus the 6-pixel handle.
    EXPECT_EQ(dlg->width(), 1037);
    // 1031 × 300 / 1037 ≈ 298.3 and 1031 × 737 / 1037 ≈ 732.7, which round to 298 and 733 and
    // together fill all 1031 pixels.
    EXPECT_EQ(dlg->splitter->sizes(), QList<int>({298, 733}));
}

// Switches between both language models and refreshes the view each time, so any text the refresh
// changes would show up here.
TEST_F(RfForm, VendorAndProductLabelsStayInBothLanguages)
{
    for (int model : {LGM_CN, LGM_EN}) {
        // Sets the model on the shared gol::language object, which lives outside the dialog,
        // before the dialog is asked to refresh.
        gol::language->setModel(model);
        // The dialog's texts are re-applied only by this call, so the checks below see the
        // language just selected.
        dlg->reflashView();
        // Expected to stay identical in both languages, as is the window title.
        EXPECT_EQ(find<QLabel>("usbVidLabel")->text(), QStringLiteral("USB VID 0x"));
        EXPECT_EQ(find<QLabel>("usbPidLabel")->text(), QStringLiteral("USB PID 0x"));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("rf_face"));
    }
}

} // namespace
