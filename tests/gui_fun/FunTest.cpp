/*
 * Tests the helpers of Fun: standard style icons by number, the screen under the pointer, name
 * filters and start folders for file dialogs, the open and save dialogs themselves, and raising a
 * window by its title. getOpenFile and getSaveFile show a real QFileDialog and return only once it
 * closes. Each dialog test therefore first builds a DialogDriver, whose timer fires inside that
 * dialog's event loop and acts on the first visible file dialog. Fun's open_or_save_state and
 * open_or_save_title guard against a second dialog, and the tests check them before, during and
 * after each one.
 */
#include "fun/Fun.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(FunIcons, StandardIconsByNumberAndNoneOutsideTheEnumeration)
{
    // Values of QStyle::StandardPixmap taken as plain ints; each must give a non-null icon.
    for (const int index : {3, 9, 42, 43, 50, 61, 62, 63}) {
        EXPECT_FALSE(Fun::getStyleIcon(index).isNull()) << index;
    }
    // One past the last standard pixmap. This value, negative numbers, large numbers and
    // SP_CustomBase must all give a null icon.
    const int past_end = static_cast<int>(QStyle::SP_LineEditClearButton) + 1;
    for (const int index : {-1, past_end, 1000, static_cast<int>(QStyle::SP_CustomBase)}) {
        EXPECT_TRUE(Fun::getStyleIcon(index).isNull()) << index;
    }
}

TEST(FunScreens, ScreenUnderThePointerOrNone)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    QCursor::setPos(primary->geometry().center());
    // Some platforms ignore setPos, so the test checks where the pointer really went before
    // relying on it.
    if (QCursor::pos() != primary->geometry().center()) {
        GTEST_SKIP() << "this platform cannot move the pointer";
    }
    EXPECT_EQ(Fun::getCurrentScreen(), primary);
    EXPECT_EQ(Fun::getCurrentScreenRect(), primary->geometry());
    // A point far outside every screen gives no screen, and no rectangle at all rather than an
    // empty one.
    QCursor::setPos(-100000, -100000);
    EXPECT_EQ(Fun::getCurrentScreen(), nullptr);
    EXPECT_FALSE(Fun::getCurrentScreenRect().has_value());
}

TEST(FunDialogs, FileTypesBecomeNameFilters)
{
    // Empty types give "All Files (*)". An extension gains a leading "*", space-separated
    // extensions are split with repeated spaces dropped, an empty pattern becomes "*", and entries
    // are joined with ";;".
    const struct
    {
        Fun::FileTypes types;
        const char *filter;
    } cases[] = {
        {{}, "All Files (*)"},
        {{{".ini", ".ini"}}, ".ini (*.ini)"},
        {{{"File", ".txt"}, {"All", "*"}}, "File (*.txt);;All (*)"},
        {{{"Pictures", ".png  .jpg"}, {"Logs", "*.log"}, {"Any", ""}},
         "Pictures (*.png *.jpg);;Logs (*.log);;Any (*)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Fun::makeNameFilter(c.types), QString::fromLatin1(c.filter));
    }
}

TEST(FunDialogs, InitialFolderRule)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.filePath(QStringLiteral("a.ini"));
    QFile(file).open(QIODevice::WriteOnly);
    // An empty path gives the current folder, an existing file its folder, an existing folder
    // itself, and a path that does not exist comes back unchanged.
    EXPECT_EQ(Fun::initialFolder(QString()), QDir::currentPath());
    EXPECT_EQ(Fun::initialFolder(file), temp.path());
    EXPECT_EQ(Fun::initialFolder(temp.path()), temp.path());
    EXPECT_EQ(Fun::initialFolder(temp.filePath(QStringLiteral("new"))),
              temp.filePath(QStringLiteral("new")));
}

// Long enough for a loaded machine; reached only when a test fails.
constexpr int kWatchdogMs = 60000;

// Runs action on the file dialog once it shows; a watchdog closes every dialog
// so that a failing test cannot hang in the dialog's loop.
class DialogDriver
{
public:
    explicit DialogDriver(std::function<void(QFileDialog *)> action) : action_(std::move(action))
    {
        // The lambda holds this, so each test keeps its driver as a local that outlives the dialog
        // call it drives.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            const QList<QFileDialog *> dialogs = visibleDialogs();
            // done_ is set and the poll stopped before action_ runs. The action spins nested event
            // loops (qWait, qWaitFor) in which this timer could otherwise fire again and start the
            // action a second time.
            if (!dialogs.isEmpty() && !done_) {
                done_ = true;
                poll_.stop();
                action_(dialogs.first());
            }
        });
        poll_.start(20);
        // Rejecting every visible file dialog makes the blocked getOpenFile or getSaveFile return,
        // so a failing action ends the test instead of hanging it.
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            for (QFileDialog *dialog : visibleDialogs()) {
                dialog->reject();
            }
        });
        watchdog_.setSingleShot(true);
        watchdog_.start(kWatchdogMs);
    }

    static QList<QFileDialog *> visibleDialogs()
    {
        QList<QFileDialog *> dialogs;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (dialog != nullptr && dialog->isVisible()) {
                dialogs << dialog;
            }
        }
        return dialogs;
    }

    bool ran() const { return done_; }

private:
    std::function<void(QFileDialog *)> action_;
    QTimer poll_;
    QTimer watchdog_;
    bool done_ = false;
};

class FunDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The canonical path resolves links in the temporary path, so it compares equal to the
        // dialog's directory read back the same way.
        folder = QFileInfo(temp.path()).canonicalFilePath();
        QFile(folder + QStringLiteral("/a.ini")).open(QIODevice::WriteOnly);
    }

    QTemporaryDir temp;
    QString folder;
    Fun fun;
};

TEST_F(FunDialogTest, OpenReturnsTheChosenFileWithFiltersAndFolder)
{
    DialogDriver driver([&](QFileDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Load"));
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList{QStringLiteral("Config (*.ini)"), QStringLiteral("All (*)")}));
        EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(), folder);
        // The guard stays raised while the dialog is open and is lowered once getOpenFile returns.
        EXPECT_TRUE(fun.open_or_save_state);
        // Nothing modal: the main window stays usable while the dialog is open.
        EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Typed as a user would; the dialog takes it only once its file model has the folder.
        const QString file = folder + QStringLiteral("/a.ini");
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("a.ini");
        // Ends early if the dialog closed meanwhile; otherwise it waits at most as long as the
        // watchdog.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !dialog->isVisible() || dialog->selectedFiles() == QStringList{file}; },
            kWatchdogMs));
        static_cast<QDialog *>(dialog)->accept();
        EXPECT_FALSE(dialog->isVisible());
    });
    const QString chosen =
        fun.getOpenFile({{"Config", ".ini"}, {"All", "*"}}, QStringLiteral("Load"), folder);
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(chosen, folder + QStringLiteral("/a.ini"));
    EXPECT_FALSE(fun.open_or_save_state);
}

TEST_F(FunDialogTest, SaveProposesTheNameAndCancelGivesEmpty)
{
    // Accepting at once takes the proposed name. Given "log.txt" and a file inside folder, the
    // result is folder/log.txt, taking the folder part from that file.
    DialogDriver accepting([&](QFileDialog *dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(fun.getSaveFile({{"File", ".txt"}}, QStringLiteral("log.txt"),
                              QStringLiteral("Save log"), folder + QStringLiteral("/a.ini")),
              folder + QStringLiteral("/log.txt"));

    // Built only after the first dialog closed; the first driver has already stopped polling, so
    // it does not touch this dialog.
    DialogDriver cancelling([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(fun.getSaveFile({}, QStringLiteral("log.txt"), QString(), folder), QString());
    EXPECT_FALSE(fun.open_or_save_state);
}

TEST_F(FunDialogTest, DefaultTitleIsTheOneTheDialogShows)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows shows its own dialog, titled in the system's language; the offscreen "
                    "platform shows Qt's";
#endif
    for (const bool open : {true, false}) {
        QString shown;
        DialogDriver driver([&](QFileDialog *dialog) {
            shown = dialog->windowTitle();
            dialog->reject();
        });
        // Without a title the dialog shows its own, and Fun records that same text as
        // open_or_save_title.
        open ? fun.getOpenFile({}, QString(), folder) : fun.getSaveFile({}, {}, {}, folder);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(fun.open_or_save_title, shown) << open;
    }
}

TEST_F(FunDialogTest, SecondRequestRaisesTheOpenDialogInsteadOfAnother)
{
    QWidget main_window;
    main_window.setWindowTitle(QStringLiteral("main"));
    main_window.show();
    DialogDriver driver([&](QFileDialog *dialog) {
        // The main window takes focus first, so the later check proves the refused requests
        // brought the dialog back to the front.
        main_window.activateWindow();
        QTest::qWait(50);
        // Both kinds of request are refused while the first dialog is open.
        EXPECT_EQ(fun.getSaveFile({}, QStringLiteral("x.txt"), QStringLiteral("Other")), QString());
        EXPECT_EQ(fun.getOpenFile({}, QStringLiteral("Pick")), QString());
        EXPECT_EQ(DialogDriver::visibleDialogs().size(), 1);
        EXPECT_TRUE(fun.open_or_save_state);
        EXPECT_EQ(fun.open_or_save_title, QStringLiteral("Pick"));
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeWindow(), dialog);
        dialog->reject();
    });
    EXPECT_EQ(fun.getOpenFile({}, QStringLiteral("Pick"), folder), QString());
    EXPECT_TRUE(driver.ran());
    EXPECT_FALSE(fun.open_or_save_state);
}

TEST_F(FunDialogTest, StaleGuardIsClearedAndTheNextRequestOpens)
{
    // A guard left raised with no window of that title: the request returns empty without showing
    // a dialog and lowers the guard, so the next request opens normally.
    fun.open_or_save_state = true;
    fun.open_or_save_title = QStringLiteral("a dialog that no longer exists");
    EXPECT_EQ(fun.getOpenFile({}, QStringLiteral("Pick"), folder), QString());
    EXPECT_FALSE(fun.open_or_save_state);
    EXPECT_TRUE(DialogDriver::visibleDialogs().isEmpty());

    DialogDriver driver([](QFileDialog *dialog) { dialog->reject(); });
    fun.getOpenFile({}, QStringLiteral("Pick"), folder);
    EXPECT_TRUE(driver.ran());
}

TEST(FunWindows, FindAndSetDlgTopViewNeedsAnExactVisibleTitle)
{
    Fun fun;
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.show();
    QWidget target;
    target.setWindowTitle(QStringLiteral("Target"));
    target.show();
    target.showMinimized();
    other.activateWindow();
    QTest::qWait(20);

    // The match is exact and case-sensitive: an empty title, a prefix and another case all fail.
    EXPECT_FALSE(fun.findAndSetDlgTopView(QString()));
    EXPECT_FALSE(fun.findAndSetDlgTopView(QStringLiteral("Targ")));
    EXPECT_FALSE(fun.findAndSetDlgTopView(QStringLiteral("target")));
    // Finding the window restores it from minimized and activates it.
    EXPECT_TRUE(fun.findAndSetDlgTopView(QStringLiteral("Target")));
    QTest::qWait(20);
    EXPECT_FALSE(target.isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), &target);
    target.hide();
    // A hidden window is not found, even by its exact title.
    EXPECT_FALSE(fun.findAndSetDlgTopView(QStringLiteral("Target")));
}

} // namespace
