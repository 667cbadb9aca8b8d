/*
 * Checks the two replacing combo box classes and the splitter handle. MyQComboBox and
 * ExtendedComboBox are built over a prepared form box and must take its layout slot and its look,
 * and the form box must be detached and then deleted. ExtendedComboBox is also checked for
 * filtering by typed text, Enter and completer choices, and what Tab leaves in the field. Both
 * classes must fit their popup to refreshed entries and then release the box's width. Each test
 * builds its own widgets; the ExtendedComboSearch fixture gives a shown box with the 40 channel
 * entries, on entry 3.
 */
#include "combox/ExtendedComboBox.h"
#include "combox/MyQComboBox.h"
#include "rf_test/HciLeTxV2.h"
#include "rf_test/HciTxPower.h"
#include "splitter/Splitter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The layouts FormPanel can build; in each of them both replacing classes must take the form box's
// place.
enum class LayoutKind
{
    Grid,
    VBox,
    HBox
};
// Which replacing class makeBox constructs.
enum class BoxKind
{
    My,
    Extended
};

// One parameter of ComboReplaceTest; the six combinations are listed where the suite is
// instantiated.
struct ReplaceCase
{
    LayoutKind layout;
    BoxKind box;
};

// A form-like panel: a label, then the form box, then another label, in one of the layouts.
struct FormPanel
{
    QWidget widget;
    // Points at the layout that the panel's widget owns; it is set in both branches of the
    // constructor.
    QLayout *layout = nullptr;
    // Owned by the panel's widget once the layout holds it; the test replaces it, so it may be
    // deleted before the panel is.
    QComboBox *form_box = nullptr;

    // Each property set here differs from a plain QComboBox's default, so every check on the
    // replacement proves that it was copied and not just left at the default.
    explicit FormPanel(LayoutKind kind)
    {
        form_box = new QComboBox;
        form_box->setObjectName(QStringLiteral("bluetoothTxChCbx"));
        form_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        form_box->setMinimumContentsLength(5);
        form_box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        form_box->setStyleSheet(QStringLiteral("color: red;"));
        form_box->setMaximumWidth(400);
        // The replacement is expected to carry this point-size font as a pixel size equal to its
        // line height.
        QFont font(QStringLiteral("Times New Roman"), 12);
        font.setBold(true);
        form_box->setFont(font);
        // The form box sits at row 1, column 1, with labels in other cells, so the row, column and
        // span checks cannot pass by accident.
        if (kind == LayoutKind::Grid) {
            auto *grid = new QGridLayout(&widget);
            grid->addWidget(new QLabel(QStringLiteral("a")), 0, 0);
            grid->addWidget(new QLabel(QStringLiteral("b")), 1, 0);
            grid->addWidget(form_box, 1, 1);
            grid->addWidget(new QLabel(QStringLiteral("c")), 2, 1);
            layout = grid;
            return;
        }
        // The cast gives both branches of the conditional the common type QBoxLayout, so one code
        // path fills either box layout.
        QBoxLayout *box =
            kind == LayoutKind::VBox ? static_cast<QBoxLayout *>(new QVBoxLayout) : new QHBoxLayout;
        widget.setLayout(box);
        box->addWidget(new QLabel(QStringLiteral("a")));
        box->addWidget(form_box);
        box->addWidget(new QLabel(QStringLiteral("b")));
        layout = box;
    }
};

// Both classes take the widget to live in, the box to replace and the layout that holds it;
// ExtendedComboBox also takes 12 as its second argument.
QComboBox *makeBox(BoxKind kind, QWidget *parent, QComboBox *form_box, QLayout *layout)
{
    if (kind == BoxKind::My) {
        return new MyQComboBox(parent, form_box, layout);
    }
    return new ExtendedComboBox(parent, 12, form_box, layout);
}

class ComboReplaceTest : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ComboReplaceTest, TakesTheFormBoxPlaceNameAndLook)
{
    const ReplaceCase c = GetParam();
    FormPanel panel(c.layout);
    QComboBox *form_box = panel.form_box;
    // Recorded before the replacement: the new box must end at the same layout index, and the form
    // box must be gone from it.
    const int form_row_or_index = panel.layout->indexOf(form_box);
    // The panel is never shown, so this is the box's height before layout; the replacement must
    // pin both its minimum and maximum height to it.
    const int form_height = form_box->height();
    const int line_height = QFontMetrics(form_box->font()).height();
    // The guard turns null once the form box is deleted, so the test can see both that it survives
    // the replacement and that it is deleted later.
    QPointer<QComboBox> old_box(form_box);

    QComboBox *box = makeBox(c.box, &panel.widget, form_box, panel.layout);

    EXPECT_EQ(box->objectName(), QStringLiteral("bluetoothTxChCbx"));
    EXPECT_EQ(panel.layout->indexOf(box), form_row_or_index);
    EXPECT_EQ(panel.layout->indexOf(form_box), -1);
    ASSERT_FALSE(old_box.isNull());
    // No parent means the form box has left the widget tree but has not been deleted yet.
    EXPECT_EQ(old_box->parent(), nullptr);
    // Only a grid has rows and columns; for box layouts the index check above is enough.
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout)) {
        int row = -1, column = -1, row_span = 0, column_span = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &row_span, &column_span);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(column, 1);
        EXPECT_EQ(row_span, 1);
        EXPECT_EQ(column_span, 1);
    }
    EXPECT_EQ(box->parentWidget(), &panel.widget);
    EXPECT_EQ(box->sizePolicy(), QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    EXPECT_EQ(box->minimumContentsLength(), 5);
    EXPECT_EQ(box->sizeAdjustPolicy(), QComboBox::AdjustToContents);
    EXPECT_EQ(box->styleSheet(), QStringLiteral("color: red;"));
    EXPECT_EQ(box->maximumWidth(), 400);
    EXPECT_EQ(box->minimumHeight(), form_height);
    EXPECT_EQ(box->maximumHeight(), form_height);
    // The point size from the form box comes back as a pixel size equal to the line height
    // measured before the replacement.
    EXPECT_EQ(box->font().pixelSize(), line_height);
    EXPECT_TRUE(box->font().bold());

    // The detached form box is deleted once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Sending the deferred-delete events runs the pending deleteLater without a full event loop.
    EXPECT_TRUE(old_box.isNull());
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, ComboReplaceTest,
                         ::testing::Values(ReplaceCase{LayoutKind::Grid, BoxKind::My},
                                           ReplaceCase{LayoutKind::VBox, BoxKind::My},
                                           ReplaceCase{LayoutKind::HBox, BoxKind::My},
                                           ReplaceCase{LayoutKind::Grid, BoxKind::Extended},
                                           ReplaceCase{LayoutKind::VBox, BoxKind::Extended},
                                           ReplaceCase{LayoutKind::HBox, BoxKind::Extended}));

// In a QFormLayout, MyQComboBox takes neither the name nor the place: its object name stays empty.
TEST(ComboReplace, OtherLayoutKindsKeepTheFormBoxInPlace)
{
    QWidget widget;
    auto *form = new QFormLayout(&widget);
    auto *form_box = new QComboBox;
    form_box->setObjectName(QStringLiteral("formBox"));
    form->addRow(QStringLiteral("x"), form_box);

    auto *my_box = new MyQComboBox(&widget, form_box, form);
    EXPECT_TRUE(my_box->objectName().isEmpty());
    auto *extended_box = new ExtendedComboBox(&widget, 12, form_box, form);
    // The extended box takes the look for any layout, but the place only in grid and box ones.
    EXPECT_EQ(extended_box->objectName(), QStringLiteral("formBox"));
    // The form box keeps its parent and its row in the form layout, so nothing was detached.
    EXPECT_EQ(form_box->parentWidget(), &widget);
    EXPECT_GE(form->indexOf(form_box), 0);
}

// Forty channel entries from 2402 to 2480 MHz in steps of 2: entry c reads 2402 + 2c, so entry 3
// is 2408 MHz, entry 9 is 2420 MHz and entry 20 is 2442 MHz.
QStringList channelItems()
{
    QStringList items;
    for (int c = 0; c < 40; ++c) {
        items.append(QStringLiteral("%1 MHz").arg(2402 + 2 * c));
    }
    return items;
}

// Reads the completion model, the rows the completer holds after its filter, which the tests
// compare with the box's own match list.
QStringList completerTexts(const QCompleter *completer)
{
    QStringList texts;
    const QAbstractItemModel *model = completer->completionModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        texts.append(model->index(row, 0).data().toString());
    }
    return texts;
}

class ExtendedComboSearch : public ::testing::Test
{
protected:
    // Entry 3 is made current so tests can see that a failed search leaves 2408 MHz; the box must
    // be exposed before key clicks reach it.
    void SetUp() override
    {
        box = std::make_unique<ExtendedComboBox>();
        box->addItems(channelItems());
        box->setCurrentIndex(3);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    }

    void typeText(const QString &text)
    {
        // Selecting all first makes the typed text replace the field instead of being added to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box.get(), text);
    }

    std::unique_ptr<ExtendedComboBox> box;
};

// Matches are entries that contain the typed text in any case: 24 is in all 40; 42 is in 2420 to
// 2428 and in 2442 (its last two digits), but not in 2402 or 2412; 80 mhz is only in 2480 MHz; zz
// is in none.
TEST_F(ExtendedComboSearch, TypingFiltersByContainedTextInAnyCase)
{
    const struct
    {
        QString typed;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("24"), channelItems()},
        {QStringLiteral("42"),
         {QStringLiteral("2420 MHz"), QStringLiteral("2422 MHz"), QStringLiteral("2424 MHz"),
          QStringLiteral("2426 MHz"), QStringLiteral("2428 MHz"), QStringLiteral("2442 MHz")}},
        {QStringLiteral("80 mhz"), {QStringLiteral("2480 MHz")}},
        {QStringLiteral("zz"), {}},
    };
    for (const auto &c : cases) {
        typeText(c.typed);
        // The field keeps exactly what was typed and is not completed to a match.
        EXPECT_EQ(box->lineEdit()->text(), c.typed);
        EXPECT_EQ(completerTexts(box->boxCompleter()), c.expected) << c.typed.toStdString();
        EXPECT_EQ(box->findListItem(), c.expected) << c.typed.toStdString();
    }
}

// Return picks the first of the six matches, 2420 MHz at index 9. The box still holds all 40
// entries, so filtering hides rows without removing them, and the index changes only once.
TEST_F(ExtendedComboSearch, EnterSelectsTheFirstMatch)
{
    QSignalSpy index_spy(box.get(), QOverload<int>::of(&QComboBox::currentIndexChanged));
    typeText(QStringLiteral("42"));
    QTest::keyClick(box.get(), Qt::Key_Return);
    EXPECT_EQ(box->currentIndex(), 9);
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("2420 MHz"));
    EXPECT_EQ(box->count(), 40);
    EXPECT_EQ(index_spy.count(), 1);
}

// The keypad's Enter key is used here; with no match the box stays on entry 3 and shows its text
// again.
TEST_F(ExtendedComboSearch, EnterWithoutAMatchKeepsTheCurrentEntry)
{
    typeText(QStringLiteral("zz"));
    QTest::keyClick(box.get(), Qt::Key_Enter);
    EXPECT_EQ(box->currentIndex(), 3);
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("2408 MHz"));
    EXPECT_EQ(box->count(), 40);
}

// Clearing the field keeps the six matches of the last search, so Enter still picks 2420 MHz.
TEST_F(ExtendedComboSearch, EnterAfterAClearedSearchUsesTheEarlierMatch)
{
    typeText(QStringLiteral("42"));
    box->lineEdit()->clear();
    EXPECT_EQ(box->findListItem().size(), 6);
    QTest::keyClick(box.get(), Qt::Key_Return);
    EXPECT_EQ(box->currentIndex(), 9);
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("2420 MHz"));
}

// With the popup open and no row current, Return must close the popup and still take the first
// match.
TEST_F(ExtendedComboSearch, EnterInTheOpenCompleterListWithoutARowSelectsTheMatch)
{
    typeText(QStringLiteral("42"));
    QAbstractItemView *popup = box->boxCompleter()->popup();
    box->boxCompleter()->complete();
    ASSERT_TRUE(popup->isVisible());
    popup->setCurrentIndex(QModelIndex());
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(box->currentIndex(), 9);
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("2420 MHz"));
}

// A completer choice sets the box to the entry of that text, 2442 MHz at index 20, and reports it
// once through textActivated.
TEST_F(ExtendedComboSearch, ChoosingInTheCompleterActivatesThatEntry)
{
    QSignalSpy activated(box.get(), &QComboBox::textActivated);
    emit box->boxCompleter()->activated(QStringLiteral("2442 MHz"));
    EXPECT_EQ(box->currentIndex(), 20);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), QStringLiteral("2442 MHz"));
}

// Leaving a field with Tab after typing: the field ends on the entry the text names, or
// on the entry that was current, and the box's index says the same.
TEST(ExtendedComboLeave, TabEndsOnTheNamedOrTheCurrentEntry)
{
    // These objects only provide the item lists for the data length and power cases.
    const HciLeTxV2 tx;
    const HciTxPower power;
    // A number alone or with its unit in any case names its entry. A number with no entry (2427,
    // 256, a power of 37), text that is no number, or an empty field all fall back to the entry
    // that was current.
    const struct
    {
        const char *field;
        QStringList items;
        int current;
        QString typed;
        QString shown;
    } cases[] = {
        {"frequency", channelItems(), 3, QStringLiteral("2426"), QStringLiteral("2426 MHz")},
        {"frequency", channelItems(), 3, QStringLiteral("2426 mhz"), QStringLiteral("2426 MHz")},
        {"frequency", channelItems(), 3, QStringLiteral("2427"), QStringLiteral("2408 MHz")},
        {"frequency", channelItems(), 3, QStringLiteral("zzz"), QStringLiteral("2408 MHz")},
        {"data length", tx.data_len_items, 0, QStringLiteral("37"), QStringLiteral("37 Bytes")},
        {"data length", tx.data_len_items, 5, QStringLiteral("256"), QStringLiteral("5 Bytes")},
        {"data length", tx.data_len_items, 5, QString(), QStringLiteral("5 Bytes")},
        {"power", power.power_items, 52, QStringLiteral("-4"), QStringLiteral("-4 dBm")},
        {"power", power.power_items, 52, QStringLiteral("37"), QStringLiteral("7 dBm")},
        {"power", power.power_items, 52, QStringLiteral("zzz"), QStringLiteral("7 dBm")},
    };
    for (const auto &c : cases) {
        // A fresh window for each case, so no focus or text carries over from the last one.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new ExtendedComboBox(&window);
        auto *next = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        box->addItems(c.items);
        box->setCurrentIndex(c.current);
        window.show();
        // Focus and the Tab chain only work in the active window, so the test waits for it before
        // giving the box focus.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));

        box->lineEdit()->selectAll();
        // Deleting the selection empties the field first, so the empty case really leaves it
        // empty.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        ASSERT_EQ(box->currentText(), c.typed);
        // The key goes to the focus widget, the box's line edit, since that is what holds keyboard
        // focus and handles Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Waiting until the next field has focus makes sure the box has lost focus, which is when
        // its text is settled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); })) << c.field;

        EXPECT_EQ(box->currentText(), c.shown) << c.field << " " << c.typed.toStdString();
        EXPECT_EQ(box->itemText(box->currentIndex()), c.shown) << c.field;
        // The typed text is never added as a new entry.
        EXPECT_EQ(box->count(), c.items.size()) << c.field;
    }
}

// Runs the same popup check for either class; both must have a clicked signal and
// calcDropDownFitWidth.
template <class Box> void expectFittedPopup()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *box = new Box(&window);
    layout->addWidget(box);
    // The narrow window keeps the box's laid-out width below that of the 60-character entry, so
    // the fitted width must be larger.
    window.resize(120, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int layout_width = box->width();

    // Like the device list, the entries are refreshed when the list is about to open; the
    // width must fit the refreshed entries.
    int clicks = 0;
    // The handler runs from showPopup before the width is fitted and swaps the entries, so the fit
    // must use the new ones.
    QObject::connect(box, &Box::clicked, [box, &clicks] {
        ++clicks;
        box->clear();
        box->addItems({QStringLiteral("short"), QString(60, QLatin1Char('W'))});
    });
    box->showPopup();
    const int fit = box->calcDropDownFitWidth();
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(fit, layout_width);
    EXPECT_GE(box->view()->window()->width(), fit);
    // While the popup is open the box is not pinned to a width: its limits are back at Qt's
    // defaults.
    EXPECT_EQ(box->minimumWidth(), 0);
    EXPECT_EQ(box->maximumWidth(), QWIDGETSIZE_MAX);
    box->hidePopup();
    // The box may return to its laid-out width after an event turn, so the test waits up to a
    // second for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->width() == layout_width; }, 1000));
}

TEST(ComboPopup, OpensAsWideAsTheLongestEntryAndReleasesTheBox)
{
    expectFittedPopup<MyQComboBox>();
    expectFittedPopup<ExtendedComboBox>();
}

// With no entries there is nothing to measure, so both classes report a fit width of 0.
TEST(ComboPopup, FitWidthOfAnEmptyBoxIsZero)
{
    MyQComboBox my_box;
    ExtendedComboBox extended_box;
    EXPECT_EQ(my_box.calcDropDownFitWidth(), 0);
    EXPECT_EQ(extended_box.calcDropDownFitWidth(), 0);
}

TEST(SplitterHandle, WidthHasAFloorOfThreeAndSetsTheRadius)
{
    const struct
    {
        int requested;
        int width;
        int radius;
    } cases[] = {{1, 3, 1}, {3, 3, 1}, {6, 6, 3}, {9, 9, 4}};
    for (const auto &c : cases) {
        Splitter splitter;
        splitter.setHandleWidth(c.requested);
        EXPECT_EQ(splitter.handleWidth(), c.width);
        EXPECT_EQ(splitter.styleSheet(),
                  QStringLiteral("QSplitter::handle{background:rgba(0,191,255,100);"
                                 "border-radius:%1px;}")
                      .arg(c.radius));
    }
}

} // namespace
