/*
 * Drives MenuCtrl through a full MainDlg built on a simulated board: menu entries and shortcuts in
 * both languages, language switching, saving and opening configuration files, help documents and
 * update checks against a local HTTP server. makeWindow swaps the menu's shell hooks for lambdas.
 * These record each file-dialog request, return the test's answer, and record the files viewed and
 * opened, so no real dialog or outside program starts. A MessageBoxAnswerer answers each message
 * box and reports what it saw; expected box texts are rebuilt with the same language strings and
 * formatHtml calls. SetUp begins with GuiContext::reset, and TearDown destroys the window before
 * restoring the working folder.
 */
#include "GuiContext.h"
#include "MessageBoxAnswerer.h"
#include "NonRegularFiles.h"
#include "SuiteHttpServer.h"
#include "TestSigner.h"

#include "SimBackend.h"
#include "config/FaceConfig.h"
#include "fun/FunBase.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "main_face/MenuCtrl.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "results/ResultsCenter.h"
#include "rf_test/RfTestDlg.h"
#include "update/VersionUpdate.h"
#include "version/Version.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

// Colors the expected box texts are built with. They must equal the colors the menu code passes to
// formatHtml, or the text comparisons below fail.
const QColor BLACK(0, 0, 0);
const QColor GREEN(0, 200, 0);
const QColor RED(200, 0, 0);
const QColor WARNING_COLOR(255, 100, 0);

// model -1 is passed on to getStr unchanged; callers pass LGM_CN or LGM_EN where a language must
// be pinned whatever the current one is.
QString str(const char *key, int model = -1)
{
    return gol::language->getStr(QString::fromLatin1(key), model);
}

QString html(const char *key, int size, const QColor &color)
{
    return gol::font->formatHtml(str(key), size, color, true);
}

QString pathHtml(const QString &path)
{
    return gol::font->formatHtml(path, 3, BLACK, true);
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // True only when the whole buffer was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so a comparison with expected content also
    // fails when the file is not there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage iconImage(const QIcon &icon)
{
    // Rendered at one fixed size so that two icons can be compared pixel by pixel.
    return icon.pixmap(QSize(32, 32)).toImage();
}

// Files put into the program base folder for one test, removed again with every folder the
// test made for them.
class ShippedFiles
{
public:
    // Files go first, then folders in reverse order of creation, deepest first, because rmdir
    // removes only empty folders.
    ~ShippedFiles()
    {
        for (const QString &file : files) {
            QFile::remove(file);
        }
        for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) {
            QDir().rmdir(*it);
        }
    }

    bool add(const QString &relative, const QByteArray &data)
    {
        const QString target = FunBase::getRealPath(relative);
        // An existing file is neither overwritten nor recorded, so the destructor never deletes a
        // file that was already there; this still counts as success.
        if (QFileInfo::exists(target)) {
            return true;
        }
        QString dir = QFileInfo(target).absolutePath();
        QStringList made;
        // Walks up to the first existing ancestor, prepending as it goes, so the list runs
        // outermost first. With res missing from the base folder, adding res/image/x.ico gives
        // base/res, then base/res/image.
        while (!QFileInfo::exists(dir)) {
            made.prepend(dir);
            dir = QFileInfo(dir).absolutePath();
        }
        for (const QString &folder : made) {
            if (!QDir().mkdir(folder)) {
                return false;
            }
            // Recorded only once made, so no folder that existed before is removed.
            dirs << folder;
        }
        // Recorded before writing, so a partly written file is removed as well.
        files << target;
        return writeFile(target, data);
    }

private:
    QStringList files;
    QStringList dirs;
};

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GuiContext::reset();
        ASSERT_TRUE(tmp.isValid());
        // One simulated board, shared with the window that makeWindow builds later.
        backend = std::make_shared<SimBackend>();
        backend->addBoard();
    }

    void TearDown() override
    {
        // A download thread may still post to the window: let it go first.
        main_dlg.reset();
        // Tests that change the working folder get it back here.
        QDir::setCurrent(GuiContext::workDir());
    }

    void makeWindow()
    {
        main_dlg = std::make_unique<MainDlg>(backend);
        main_dlg->show();
        menu = main_dlg->menu_ctrl;
        ASSERT_NE(menu, nullptr);
        // Both dialog hooks record the request and return answer; an empty answer stands for a
        // cancelled dialog. Open requests carry no proposed name, so name stays empty.
        menu->shell.open_file = [this](const Fun::FileTypes &types, const QString &title,
                                       const QString &folder) {
            dialogs.push_back({types, QString(), title, folder});
            return answer;
        };
        menu->shell.save_file = [this](const Fun::FileTypes &types, const QString &name,
                                       const QString &title, const QString &folder) {
            dialogs.push_back({types, name, title, folder});
            return answer;
        };
        // A download thread may call view_file, so viewed is touched only under shell_mutex, and
        // viewedFiles returns a copy taken under that same lock.
        menu->shell.view_file = [this](const QString &path) {
            std::lock_guard<std::mutex> lock(shell_mutex);
            viewed << path;
        };
        menu->shell.open_run = [this](const QString &path) { opened << path; };
        // The start step connects the update screens.
        ASSERT_TRUE(QTest::qWaitFor([this] { return main_dlg->version_update != nullptr; }, 3000));
    }

    QStringList menuTitles() const
    {
        QStringList titles;
        for (QAction *action : main_dlg->menubar->actions()) {
            titles << action->text();
        }
        return titles;
    }

    QStringList viewedFiles()
    {
        std::lock_guard<std::mutex> lock(shell_mutex);
        return viewed;
    }

    template <class T> T *child(const char *name) const
    {
        return main_dlg->findChild<T *>(QLatin1String(name));
    }

    struct Dialog
    {
        Fun::FileTypes types;
        QString name;
        QString title;
        QString folder;
    };

    QTemporaryDir tmp;
    std::shared_ptr<SimBackend> backend;
    std::unique_ptr<MainDlg> main_dlg;
    MenuCtrl *menu = nullptr;
    QString answer;
    std::vector<Dialog> dialogs;
    QStringList opened;
    std::mutex shell_mutex;
    QStringList viewed;
};

TEST_F(MenuTest, MenusHoldTheirEntriesAndShortcutsInBothLanguages)
{
    makeWindow();
    for (const int model : {LGM_CN, LGM_EN}) {
        SCOPED_TRACE(model);
        menu->setLanguage(model);
        EXPECT_EQ(menuTitles(),
                  QStringList({str(view_str::FILE_STR), str(view_str::VIEW_FUN_STR),
                               str(view_str::RES_MENU_STR), str(view_str::HELP_FUN_STR)}));
        const struct
        {
            QAction *action;
            QString text;
            QString shortcut;
        } entries[] = {
            {menu->open_cfg_action, str(view_str::RF_OPEN_CONFIG_STR), "Ctrl+Alt+O"},
            {menu->save_cfg_action, str(view_str::RF_SAVE_CONFIG_STR), "Ctrl+Alt+S"},
            {menu->exit_action, str(view_str::EXIT_STR), ""},
            {menu->language_menu->menuAction(), str(view_str::LANGUAGE_STR), ""},
            {menu->chinese_action, QStringLiteral("简体中文"), "Ctrl+Alt+C"},
            {menu->english_action, QStringLiteral("English"), "Ctrl+Alt+E"},
            {menu->help_file_action, str(view_str::SEE_HELP_FILE_STR), "F1"},
            {menu->check_update_action, str(view_str::CHECK_UPDATE_STR), "Ctrl+Alt+U"},
            {menu->about_action, str(view_str::SEE_ABORT_STR), "Ctrl+Alt+A"},
        };
        // Shortcut texts are parsed into QKeySequence, and an empty text gives an empty sequence,
        // so exit and the language submenu must have no shortcut. The two language entries keep
        // their own names in either language.
        for (const auto &entry : entries) {
            SCOPED_TRACE(entry.text.toStdString());
            ASSERT_NE(entry.action, nullptr);
            EXPECT_EQ(entry.action->text(), entry.text);
            EXPECT_EQ(entry.action->shortcut(), QKeySequence(entry.shortcut));
        }
        // Entries and separators in order.
        const auto separators = [](QMenu *m) {
            QList<bool> list;
            for (QAction *a : m->actions()) {
                list << a->isSeparator();
            }
            return list;
        };
        // File menu: open, save, separator, exit. Help menu: help file, separator, check update,
        // separator, about.
        EXPECT_EQ(separators(menu->file_menu), QList<bool>({false, false, true, false}));
        EXPECT_EQ(separators(menu->help_menu), QList<bool>({false, true, false, true, false}));
        // The view menu holds nothing but the language submenu.
        EXPECT_EQ(menu->view_menu->actions(), QList<QAction *>{menu->language_menu->menuAction()});
    }
}

TEST_F(MenuTest, LanguageEntriesSwitchTheWholeWindowAndMarkTheCurrentLanguage)
{
    ShippedFiles shipped;
    // Copies the three icons from the source tree into the base folder, where gol::icon looks for
    // them; they are removed again when shipped goes out of scope.
    for (const char *file : {"sel.ico", "blank.ico", "language.ico"}) {
        ASSERT_TRUE(shipped.add(QStringLiteral("res/image/") + file,
                                readFile(QStringLiteral(RFTOOL_SOURCE_DIR "/res/image/") + file)));
    }
    const QImage selected = iconImage(gol::icon->getIcon(ICON_SELECT));
    const QImage blank = iconImage(gol::icon->getIcon(ICON_BLANK));
    ASSERT_FALSE(selected.isNull());
    // Marked and unmarked icons must render differently, or the marking checks below would prove
    // nothing.
    ASSERT_NE(selected, blank);

    makeWindow();
    // Choosing a language other than the current one rebuilds the menus, so file_menu then points
    // to a new menu; choosing the same language again keeps them.
    const struct
    {
        const char *entry;
        int model;
        bool rebuilt;
    } steps[] = {{"English", LGM_EN, true},
                 {"English", LGM_EN, false},
                 {"Chinese", LGM_CN, true},
                 {"Chinese", LGM_CN, false}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.entry);
        // QPointer turns null once the old menu is deleted.
        const QPointer<QMenu> file_menu = menu->file_menu;
        (step.model == LGM_EN ? menu->english_action : menu->chinese_action)->trigger();
        EXPECT_EQ(menu->file_menu != file_menu, step.rebuilt);
        // Replaced menus are gone once control is back in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once deferred deletes are processed, the old menu is gone only when it was replaced.
        EXPECT_EQ(file_menu.isNull(), step.rebuilt);
        EXPECT_EQ(gol::language->getModel(), step.model);
        // The choice is kept in the configuration store as well as in the language object.
        EXPECT_EQ(gol::face_cfg->getIntCfg(QString::fromLatin1(FACE_I_LANGUAGE)), step.model);
        EXPECT_EQ(qApp->styleSheet(), gol::language->getLanguageMegBoxType());
        EXPECT_EQ(menuTitles().value(0), str(view_str::FILE_STR));
        EXPECT_EQ(child<QRadioButton>("bluetoothRadioBt")->text(), str(view_str::BLUETOOTH_STR));
        EXPECT_EQ(child<QTabWidget>("rfLogTabWidget")->tabText(1),
                  str(view_str::TRAN_LOG_VIEW_STR));
        // Entry icons are read when their menu first opens, a rebuilt menu's too.
        EXPECT_EQ(menu->english_action->icon().isNull(), step.rebuilt);
        emit menu->view_menu->aboutToShow();
        emit menu->language_menu->aboutToShow();
        // The current language's entry shows the selected icon, and the other entry the blank one.
        EXPECT_EQ(iconImage(menu->english_action->icon()), step.model == LGM_EN ? selected : blank);
        EXPECT_EQ(iconImage(menu->chinese_action->icon()), step.model == LGM_CN ? selected : blank);
        EXPECT_FALSE(menu->language_menu->icon().isNull());
    }
}

TEST_F(MenuTest, SaveProposesAFreeNameAndEndsInIni)
{
    // The proposed name is the base name with the lowest free number: with the base and 1 taken it
    // ends in 2, while with only 1 taken the plain base is free. A chosen name ending in .ini in
    // any case is kept; any other name gets .ini added, so mine.txt becomes mine.txt.ini.
    const struct
    {
        QStringList existing;
        QString proposed;
        QString chosen;
        QString saved;
    } cases[] = {
        {{}, "rf_tool_face_config.ini", "a.ini", "a.ini"},
        {{"rf_tool_face_config.ini", "rf_tool_face_config1.ini"},
         "rf_tool_face_config2.ini",
         "mine.txt",
         "mine.txt.ini"},
        {{"rf_tool_face_config1.ini"}, "rf_tool_face_config.ini", "mine.INI", "mine.INI"},
        {{"rf_tool_face_config.ini"}, "rf_tool_face_config1.ini", "plain", "plain.ini"},
    };
    makeWindow();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Each case gets its own folder, named 1 to 4.
        const QString folder = tmp.filePath(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &name : c.existing) {
            ASSERT_TRUE(writeFile(folder + "/" + name, "x"));
        }
        // The last save folder is where the next dialog starts.
        menu->save_cfg_dir = folder;
        dialogs.clear();
        viewed.clear();
        answer = folder + "/" + c.chosen;
        // A distinct USB_PID per case (4001, 4002, …) proves the file holds the settings of this
        // save, not an earlier one.
        gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_USB_PID), 4000 + n);
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        // The hooks answer at once, so the save, its box and the viewer call are all done when
        // trigger returns.
        menu->save_cfg_action->trigger();

        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].name, c.proposed);
        EXPECT_EQ(dialogs[0].folder, folder);
        EXPECT_EQ(dialogs[0].title, str(view_str::RF_SAVE_CONFIG_STR));
        EXPECT_EQ(dialogs[0].types, Fun::FileTypes({{".ini", ".ini"}}));
        const QString saved = folder + "/" + c.saved;
        EXPECT_TRUE(
            readFile(saved).contains(QByteArray("USB_PID=") + QByteArray::number(4000 + n)));
        // The limits come after the settings, and the file ends with LIMIT_TX_END_REPORT=0 and a
        // newline.
        EXPECT_TRUE(readFile(saved).endsWith("\nLIMIT_TX_END_REPORT=0\n")) << "limits at the end";
        ASSERT_EQ(answerer.seen().size(), 1u);
        const MessageBoxAnswerer::Seen &box = answerer.seen()[0];
        EXPECT_EQ(box.title, str(view_str::RF_SAVE_CONFIG_STR));
        EXPECT_EQ(box.text, pathHtml(saved));
        EXPECT_EQ(box.informative_text, html(view_str::SAVE_SUCCESS_STR, 4, GREEN));
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        // A successful save shows the file in the file manager.
        EXPECT_EQ(viewedFiles(), QStringList{saved});
        EXPECT_EQ(menu->save_cfg_dir, folder);
    }
}

TEST_F(MenuTest, SaveFailureAndCancelShowNothingInTheFileManager)
{
    makeWindow();
    menu->open_cfg_dir = tmp.path();
    // Cancelled: no box. The open folder is the start when nothing was saved yet.
    answer.clear();
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    // Called directly; "t" is the title the dialog is asked with.
    menu->saveFaceConfig(QStringLiteral("t"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].folder, tmp.path());
    EXPECT_TRUE(answerer.seen().empty());

    // The folder "missing" is never made, so writing fails.
    answer = tmp.filePath("missing/cfg.ini");
    menu->saveFaceConfig(QStringLiteral("t"));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::Critical);
    // The reason follows the failure.
    const QString informative = answerer.seen()[0].informative_text;
    EXPECT_TRUE(informative.startsWith(html(view_str::SAVE_FAIL_STR, 4, RED) + "<br>"));
    // Longer than the failure text plus the four characters of "<br>", which proves the reason is
    // not empty.
    EXPECT_GT(informative.size(), html(view_str::SAVE_FAIL_STR, 4, RED).size() + 4);
    EXPECT_TRUE(viewedFiles().isEmpty());
}

TEST_F(MenuTest, OpeningAnEnglishConfigurationSwitchesEverythingAfterTheSuccessBox)
{
    makeWindow();
    const QString path = tmp.filePath("english.ini");
    ASSERT_TRUE(writeFile(path, "LANGUAGE=1\nDEV_MODE=1\nUSB_PID=4660\n"));
    // With save_cfg_dir set, the open dialog starts there.
    menu->save_cfg_dir = QStringLiteral("/nowhere");
    answer = path;
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    menu->open_cfg_action->trigger();

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].folder, QStringLiteral("/nowhere"));
    EXPECT_EQ(dialogs[0].title, str(view_str::RF_OPEN_CONFIG_STR, LGM_CN));
    ASSERT_EQ(answerer.seen().size(), 1u);
    const MessageBoxAnswerer::Seen &box = answerer.seen()[0];
    // The box itself still speaks Chinese: the switch follows its closing.
    EXPECT_EQ(box.title, str(view_str::RF_OPEN_CONFIG_STR, LGM_CN));
    EXPECT_EQ(box.text, pathHtml(path));
    EXPECT_EQ(box.informative_text,
              gol::font->formatHtml(str(view_str::OPEN_SUCCESS_STR, LGM_CN), 4, GREEN, true));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    // The box's own button is Chinese as well.
    EXPECT_EQ(QStringList(box.button_texts), QStringList{QStringLiteral("确定")});

    EXPECT_TRUE(gol::language->isEnglishModel());
    EXPECT_EQ(menuTitles(), QStringList({"File", "View", "Results", "Help"}));
    EXPECT_EQ(menu->open_cfg_action->text(), QStringLiteral("Open Configuration"));
    EXPECT_EQ(qApp->styleSheet(), gol::language->getLanguageMegBoxType());
    EXPECT_EQ(child<QRadioButton>("bluetoothRadioBt")->text(), QStringLiteral("Bluetooth Mode"));
    EXPECT_EQ(child<QTabWidget>("rfLogTabWidget")->tabText(0), QStringLiteral("Test Information"));
    // Every panel read the loaded settings again.
    EXPECT_EQ(main_dlg->rf_test_face->device_mode, RF_24G_DEVICE);
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    // The opened file's folder becomes open_cfg_dir.
    EXPECT_EQ(menu->open_cfg_dir, tmp.path());

    // The next open starts in the folder just used.
    answer.clear();
    menu->open_cfg_action->trigger();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].folder, tmp.path());
}

// A file without a single readable setting line is refused and changes nothing; the box says
// why, with the line where it applies.
TEST_F(MenuTest, ConfigurationWithoutSettingsIsRefused)
{
    makeWindow();
    const struct
    {
        const char *name;
        QByteArray bytes;
        int line;
        const char *reason;
        const char *detail;
    } files[] = {
        {"empty.ini", "", 0, view_str::FILE_NO_SETTINGS_STR, ""},
        {"notes.ini", "hello\n[section]\nlanguage=1\n", 1, view_str::FILE_NO_SETTING_STR, "hello"},
        {"lost.ini", "LANGUAGE=\xff\xfe\n", 1, view_str::FILE_NOT_UTF8_STR, ""},
        {"utf16.ini", QByteArray("\xFF\xFEL\0=\0\x31\0", 8), 0, view_str::FILE_UTF16_STR, ""},
        {"fifo.ini", QByteArray(), 0, view_str::FILE_NOT_REGULAR_STR, ""},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = tmp.filePath(f.name);
        // A FIFO can be made only where NonRegularFiles::exist allows; elsewhere that row is
        // skipped.
        if (f.reason == view_str::FILE_NOT_REGULAR_STR) {
            if (!NonRegularFiles::exist) {
                continue;
            }
            ASSERT_TRUE(NonRegularFiles::makeFifo(path));
        } else {
            ASSERT_TRUE(writeFile(path, f.bytes));
        }
        answer = path;
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        menu->open_cfg_action->trigger();
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::Critical);
        // Builds the reason the way the box shows it, HTML-escaped after the failure text.
        const FileProblem why{path, f.line, f.reason, QString::fromLatin1(f.detail)};
        EXPECT_EQ(answerer.seen()[0].informative_text,
                  html(view_str::OPEN_FAIL_STR, 4, RED) + QStringLiteral("<br>") +
                      why.text(*gol::language).toHtmlEscaped());
        // Nothing from the file applied: the language and the menu texts stay Chinese.
        EXPECT_TRUE(gol::language->isChineseModel());
        EXPECT_EQ(menuTitles().value(0), str(view_str::FILE_STR, LGM_CN));
    }
}

// Limits at the end of a configuration file that are no limits are refused with their line;
// the settings of the file still apply and the limits stay as they were.
TEST_F(MenuTest, ConfigurationLimitsThatAreNoLimitsAreRefusedAndNamed)
{
    makeWindow();
    const QString path = tmp.filePath("limits.ini");
    ASSERT_TRUE(writeFile(path, "USB_PID=4660\nLIMIT_BT_RX_MIN_COUNT=1,000\n"));
    answer = path;
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    menu->open_cfg_action->trigger();
    ASSERT_EQ(answerer.seen().size(), 1u);
    const QString informative = answerer.seen()[0].informative_text;
    EXPECT_TRUE(informative.startsWith(html(view_str::OPEN_SUCCESS_STR, 4, GREEN)));
    EXPECT_TRUE(informative.contains(str(view_str::RES_CONFIG_LIMITS_REFUSED_STR, LGM_CN)));
    const FileProblem why{path, 2, view_str::FILE_NOT_INTEGER_STR,
                          QStringLiteral("LIMIT_BT_RX_MIN_COUNT=1,000")};
    EXPECT_TRUE(informative.contains(why.text(*gol::language).toHtmlEscaped()))
        << informative.toStdString();
    EXPECT_EQ(gol::face_cfg->getIntCfg(QString::fromLatin1(FACE_I_USB_PID)), 4660);
    // The limits are still the default TestLimits.
    EXPECT_EQ(menu->results->limits(), TestLimits());
}

// A line that is not UTF-8 loses only itself; the box says the file was read in part and
// where it will be kept.
TEST_F(MenuTest, PartlyReadConfigurationOpensAndSaysSo)
{
    makeWindow();
    const QString path = tmp.filePath("partly.ini");
    ASSERT_TRUE(writeFile(path, "USB_PID=4660\n\xff\xfe\n"));
    answer = path;
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    menu->open_cfg_action->trigger();
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::NoIcon);
    const QString informative = answerer.seen()[0].informative_text;
    EXPECT_TRUE(informative.startsWith(html(view_str::OPEN_SUCCESS_STR, 4, GREEN)));
    EXPECT_TRUE(informative.contains(str(view_str::CFG_PART_READ_STR, LGM_CN)));
    // Only the start of the kept copy's name is checked: the path followed by ".damaged-".
    EXPECT_TRUE(informative.contains(path + QStringLiteral(".damaged-")));
    // The readable first line still applies.
    EXPECT_EQ(gol::face_cfg->getIntCfg(QString::fromLatin1(FACE_I_USB_PID)), 4660);
}

// The window stays usable while the file dialog is open: a device opened meanwhile refuses
// the load after the dialog.
TEST_F(MenuTest, DeviceOpenedWhileTheDialogWasOpenRefusesTheLoad)
{
    makeWindow();
    RfTestDlg *face = main_dlg->rf_test_face;
    const QString path = tmp.filePath("english.ini");
    ASSERT_TRUE(writeFile(path, "LANGUAGE=1\n"));
    // This hook opens the simulated device while the dialog stands open, then returns the file as
    // if the user had chosen it.
    menu->shell.open_file = [&](const Fun::FileTypes &, const QString &, const QString &) {
        face->usb_ctrl.list_ctrl.setHidDeviceId(0x046D, 0xC077, QStringLiteral("&MI_02"));
        EXPECT_EQ(face->usb_ctrl.findUsbDevice().size(), 1);
        EXPECT_TRUE(face->usb_ctrl.open_index_device(0));
        return path;
    };
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    menu->open_cfg_action->trigger();
    ASSERT_EQ(answerer.seen().size(), 1u);
    // The load is refused after the dialog with the busy warning, and the language stays Chinese
    // although the file asks for English.
    EXPECT_EQ(answerer.seen()[0].text, html(view_str::BUSY_NO_ALLOW_STR, 4, WARNING_COLOR));
    EXPECT_TRUE(gol::language->isChineseModel());
    face->usb_ctrl.close_device();
}

TEST_F(MenuTest, OpeningIsRefusedWhileTheDeviceIsOpen)
{
    makeWindow();
    RfTestDlg *face = main_dlg->rf_test_face;
    face->usb_ctrl.list_ctrl.setHidDeviceId(0x046D, 0xC077, QStringLiteral("&MI_02"));
    ASSERT_EQ(face->usb_ctrl.findUsbDevice().size(), 1);
    ASSERT_TRUE(face->usb_ctrl.open_index_device(0));
    answer = tmp.filePath("never.ini");
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    menu->open_cfg_action->trigger();
    // With the device already open, no dialog is asked for at all.
    EXPECT_TRUE(dialogs.empty());
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, str(view_str::RF_OPEN_CONFIG_STR));
    EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(answerer.seen()[0].text, html(view_str::BUSY_NO_ALLOW_STR, 4, WARNING_COLOR));
    EXPECT_TRUE(answerer.seen()[0].informative_text.isEmpty());
    face->usb_ctrl.close_device();
}

TEST_F(MenuTest, HelpOpensTheDocumentOfTheLanguageFromTheWorkingOrBaseFolder)
{
    makeWindow();
    // The working folder becomes tmp, so the relative paths below resolve inside it.
    QDir::setCurrent(tmp.path());
    const QString cn = gol::version->help_cn_file_name;
    const QString en = gol::version->help_en_file_name;
    const QString in_base = FunBase::getRealPath(QStringLiteral("res/file/") + en);
    ShippedFiles shipped;
    ASSERT_TRUE(shipped.add(QStringLiteral("res/file/") + en, "%PDF en"));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("res/file")));
    ASSERT_TRUE(writeFile(QStringLiteral("res/file/") + cn, "%PDF cn"));
    // Only the Chinese document here, only the English one in the base folder.
    menu->dealSeeHelp();
    // Found in the working folder and opened by its relative path.
    EXPECT_EQ(opened, QStringList{QStringLiteral("res/file/") + cn});

    menu->setLanguage(LGM_EN);
    opened.clear();
    menu->help_file_action->trigger();
    // Not in the working folder, so the base folder's copy is opened by the path getRealPath
    // gives.
    EXPECT_EQ(opened, QStringList{in_base});
    // Afterwards the working folder also holds the English document under its bare name, with the
    // base copy's bytes.
    EXPECT_EQ(readFile(en), QByteArray("%PDF en"));

    // Neither copy: nothing happens.
    QFile::remove(in_base);
    QFile::remove(en);
    opened.clear();
    menu->dealSeeHelp();
    EXPECT_TRUE(opened.isEmpty());
    // With neither copy present, nothing is opened and no file is made.
    EXPECT_FALSE(QFileInfo::exists(en));
}

// Adds the test HTTP server to MenuTest; the server needs python3, and each test runs with tmp as
// its working folder.
class UpdateCheckTest : public SuiteHttpServer<MenuTest>
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(server->isRunning()) << "the update check tests need python3";
        QDir::setCurrent(tmp.path());
    }
};

TEST_F(UpdateCheckTest, FailedQueriesShowTheFailureWithinTheTimeLimit)
{
    QString closed_port;
    {
        // Started and stopped within this block, so its address names a port where nothing
        // listens.
        TestHttpServer gone;
        ASSERT_TRUE(gone.isRunning());
        closed_port = gone.url("/f/version.txt");
    }
    server->put("no_version.txt", "fileurl=http://127.0.0.1/x.exe\n");
    // A newer version whose reply the stalled case fetches under /stall/.
    server->put("stalled.txt", "version=10000\nfileurl=http://127.0.0.1/x.exe\n");
    const struct
    {
        const char *name;
        QString url;
        qint64 max_ms;
    } cases[] = {
        {"closed port", closed_port, 2000},
        {"not found", server->url("/f/none.txt"), 2000},
        {"no version line", server->url("/f/no_version.txt"), 2000},
        // Half the file, then silence: the window waits no longer than for a dead server.
        {"stalled", server->url("/stall/stalled.txt"), 7000},
    };
    makeWindow();
    {
        // The first query loads the transfer library once; that is not a query's time.
        menu->update_query_url = closed_port;
        MessageBoxAnswerer first({QMessageBox::Ok});
        menu->check_update_action->trigger();
        ASSERT_EQ(first.seen().size(), 1u);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        menu->update_query_url = c.url;
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        QElapsedTimer timer;
        timer.start();
        menu->check_update_action->trigger();
        // 2 s for refused or bad replies, 7 s for the stalled one.
        EXPECT_LT(timer.elapsed(), c.max_ms);
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen()[0].title, str(view_str::CHECK_UPDATE_STR));
        EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(answerer.seen()[0].text, html(view_str::CHECK_UPDATE_FAIL_STR, 4, RED));
    }
}

TEST_F(UpdateCheckTest, AsksWithBothVersionsAndKeepsOnlyAVerifiedDownloadWhereTheUserPicks)
{
    const QString name = QStringLiteral("VorlinUsbDeviceRFTool_V0.0.010.zip");
    const TestSigner signer;
    const QByteArray package = "zip bytes";
    server->put("pkg.zip", package);
    // Signed with the test key. tampered.zip carries that same signature over bytes with an x
    // added, so its check must fail.
    server->put("pkg.zip.minisig", signer.sign(package, "VorlinUsbDeviceRFTool 0.0.010"));
    server->put("tampered.zip", package + "x");
    server->put("tampered.zip.minisig", signer.sign(package, "VorlinUsbDeviceRFTool 0.0.010"));
    const QString kept = tmp.filePath("kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    // The third row saves under the name the second row already used, so the new file gets _1 and
    // the earlier one stays.
    const struct
    {
        const char *name;
        int version;
        QString file; // on the server; "" for a package that is not there
        QMessageBox::StandardButton answer;
        QString picked;   // in the save dialog; "" when the user cancels it
        QString shown;    // in the kept folder; "" when nothing is shown
        const char *fail; // the failure text, or nullptr
    } cases[] = {
        {"same version, no", 9000, "pkg.zip", QMessageBox::No, "", "", nullptr},
        {"verified package kept", 10000, "pkg.zip", QMessageBox::Yes, name, name, nullptr},
        {"an existing file keeps its name", 10000, "pkg.zip", QMessageBox::Yes, name,
         "VorlinUsbDeviceRFTool_V0.0.010_1.zip", nullptr},
        {"the user picks no place", 10000, "pkg.zip", QMessageBox::Yes, "", "", nullptr},
        {"tampered package", 10000, "tampered.zip", QMessageBox::Yes, name, "",
         view_str::UPDATE_NOT_AUTHENTIC_STR},
        {"missing package", 10000, "", QMessageBox::Yes, name, "",
         view_str::UPDATE_DOWNLOAD_FAIL_STR},
    };
    makeWindow();
    // The menu checks downloads against the test signer's key and downloads into dl.
    menu->update_public_key = signer.publicKey();
    menu->download_root = tmp.filePath("dl");
    ASSERT_TRUE(QDir().mkpath(menu->download_root));
    // A folder program elsewhere: the save dialog proposes the place beside its folder.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("apps/tool/res")));
#ifdef Q_OS_WIN
    // (Windows tells a folder program by the library beside it.)
    ASSERT_TRUE(writeFile(tmp.filePath("apps/tool/base_library.zip"), "zip"));
    const QString program = tmp.filePath("apps/tool/prog.exe");
#else
    const QString program = tmp.filePath("apps/tool/prog");
#endif
    // The save dialog derives its proposed folder from this location.
    menu->install_location = InstallLocation::ofProgram(program);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        viewed.clear();
        dialogs.clear();
        // An empty answer cancels the save dialog.
        answer = c.picked.isEmpty() ? QString() : kept + "/" + c.picked;
        const QStringList before = QDir(kept).entryList(QDir::Files);
        const QString url = server->url("/f/" + (c.file.isEmpty() ? "gone.zip" : c.file));
        // ver.txt is rewritten for each case. A missing package points at gone.zip, which the
        // server does not hold.
        server->put("ver.txt", "version=" + QByteArray::number(c.version) +
                                   "\nfileurl=" + url.toUtf8() + "\n");
        menu->update_query_url = server->url("/f/ver.txt");
        // The second answer is for the failure box; any other box would be counted too.
        MessageBoxAnswerer answerer({c.answer, QMessageBox::Ok});
        menu->check_update_action->trigger();

        ASSERT_GE(answerer.seen().size(), 1u);
        const MessageBoxAnswerer::Seen &ask = answerer.seen()[0];
        EXPECT_EQ(ask.title, str(view_str::CHECK_UPDATE_STR));
        EXPECT_EQ(ask.icon, QMessageBox::Question);
        // The current version is shown in blue and the server's version in the warning color, each
        // after its label.
        EXPECT_EQ(ask.text,
                  gol::font->formatHtml(str(view_str::CURRENT_VERSION_STR), 3, BLACK, true) +
                      gol::font->formatHtml(" V0.0.009", 4, QColor(0, 0, 255), true) + " - " +
                      gol::font->formatHtml(str(view_str::SEVER_VERSION_STR), 3, BLACK, true) +
                      gol::font->formatHtml("V" + gol::version->calcVersionStr(c.version), 4,
                                            WARNING_COLOR, true));
        EXPECT_EQ(ask.informative_text, html(view_str::ASK_DOWNLOAD_STR, 4, QColor(255, 0, 255)));
        // The version and address from the reply are kept on the menu.
        EXPECT_EQ(menu->server_version, c.version);
        EXPECT_EQ(menu->server_url, url);
        if (c.answer == QMessageBox::No) {
            // Declining must start nothing: after a short wait there is no progress window and
            // nothing has been shown.
            QTest::qWait(200);
            EXPECT_TRUE(main_dlg->update_face.isNull());
            EXPECT_TRUE(viewedFiles().isEmpty());
            continue;
        }
        if (c.fail != nullptr) {
            ASSERT_TRUE(answerer.waitAllAnswered());
            EXPECT_EQ(answerer.seen()[1].title, str(view_str::DOWNLOAD_STR));
            EXPECT_EQ(answerer.seen()[1].icon, QMessageBox::Critical);
            EXPECT_EQ(answerer.seen()[1].text, html(c.fail, 4, RED));
            // Verification comes before the save dialog, so a refused package never asks for a
            // place.
            EXPECT_TRUE(dialogs.empty()) << "a place was asked for a refused package";
        } else {
            // The save dialog follows the download in its own time; the test waits up to 5 s.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.empty(); }, 5000));
            EXPECT_EQ(dialogs[0].name, name);
            // The proposed folder is apps, the one above the program's folder apps/tool.
            EXPECT_EQ(dialogs[0].folder, tmp.filePath("apps"));
            if (!c.shown.isEmpty()) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !viewedFiles().isEmpty(); }, 5000));
                EXPECT_EQ(viewedFiles(), QStringList{kept + "/" + c.shown});
                EXPECT_EQ(readFile(kept + "/" + c.shown), package);
            }
        }
        QTest::qWait(100);
        // The kept folder gains exactly the shown file, or nothing.
        EXPECT_EQ(QDir(kept).entryList(QDir::Files),
                  c.shown.isEmpty() ? before : QStringList(before) << c.shown);
        EXPECT_TRUE(c.shown.isEmpty() || viewedFiles().size() == 1);
        // Nothing stays in the download folder, kept or not.
        EXPECT_EQ(QDir(menu->download_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
        // The progress bar closes without a result box of its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return main_dlg->update_face.isNull(); }, 2000));
        // Only the question box, plus the failure box when the case has one.
        EXPECT_EQ(answerer.seen().size(), c.fail != nullptr ? 2u : 1u);
    }
}

// A copy the package manager installed (here a staging install under a /usr-like prefix that
// a dpkg database lists) never replaces itself: it is told of the new version and offered the
// version's Debian package, verified, with the command that installs it. Its own files stay
// exactly as they were.
TEST_F(UpdateCheckTest, PackagedInstallOffersItsPackageAndNeverReplacesItself)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Linux only: dpkg's database and /usr";
#endif
    const QString stage = tmp.filePath("stage/usr");
    const QString program = stage + "/bin/VorlinUsbDeviceRFTool";
    ASSERT_TRUE(QDir().mkpath(stage + "/bin") && QDir().mkpath(stage + "/share/res"));
    ASSERT_TRUE(writeFile(program, "the installed program"));
    const QString admin = tmp.filePath("dpkg");
    ASSERT_TRUE(QDir().mkpath(admin + "/info"));
    // The package's file list names the canonical program path, which marks the program as
    // installed by the package manager.
    ASSERT_TRUE(writeFile(admin + "/info/vorlin-usb-device-rf-tool.list",
                          "/.\n" + QFileInfo(program).canonicalFilePath().toUtf8() + "\n"));
    const QByteArray saved_admin = qgetenv("DPKG_ADMINDIR");
    // Points at the fake database only while ofProgram runs; afterwards the variable is restored,
    // or removed when it held no value.
    qputenv("DPKG_ADMINDIR", QFile::encodeName(admin));
    const InstallLocation location = InstallLocation::ofProgram(program);
    if (saved_admin.isEmpty()) {
        qunsetenv("DPKG_ADMINDIR");
    } else {
        qputenv("DPKG_ADMINDIR", saved_admin);
    }
    ASSERT_TRUE(location.packaged);

    const TestSigner signer;
    const QByteArray deb = "!<arch>\ndebian-binary";
    server->put("tool.deb", deb);
    server->put("tool.deb.minisig", signer.sign(deb, "VorlinUsbDeviceRFTool 0.0.010"));
    // The update package is announced but not there: fetching it would fail the run.
    server->put("pkg_ver.txt", "version=10000\nfileurl=" + server->url("/f/tool.zip").toUtf8() +
                                   "\ndeburl=" + server->url("/f/tool.deb").toUtf8() + "\n");
    // The same reply without a deburl line.
    server->put("nodeb_ver.txt",
                "version=10000\nfileurl=" + server->url("/f/tool.zip").toUtf8() + "\n");
    const QString kept = tmp.filePath("Downloads");
    ASSERT_TRUE(QDir().mkpath(kept));

    makeWindow();
    menu->install_location = location;
    menu->update_public_key = signer.publicKey();
    menu->download_root = tmp.filePath("dl");
    ASSERT_TRUE(QDir().mkpath(menu->download_root));
    // The program folder's listing before the checks, compared at the end.
    const QStringList staged_before = QDir(stage + "/bin").entryList(QDir::Files);

    // The check by hand: the Debian package, never the update package.
    menu->update_query_url = server->url("/f/pkg_ver.txt");
    answer = kept + "/VorlinUsbDeviceRFTool_V0.0.010.deb";
    {
        // Yes answers the question, Ok the box that follows it.
        MessageBoxAnswerer answerer({QMessageBox::Yes, QMessageBox::Ok});
        menu->check_update_action->trigger();
        ASSERT_TRUE(answerer.waitAllAnswered(10000));
        const auto &ask = answerer.seen()[0];
        EXPECT_EQ(ask.icon, QMessageBox::Question);
        EXPECT_TRUE(ask.informative_text.contains(str(view_str::UPDATE_FROM_PACKAGE_STR)));
        EXPECT_TRUE(ask.informative_text.contains(str(view_str::UPDATE_ASK_DEB_STR)));
        const auto &told = answerer.seen()[1];
        EXPECT_EQ(told.icon, QMessageBox::Information);
        EXPECT_EQ(told.text,
                  gol::font->formatHtml(str(view_str::UPDATE_INSTALL_DEB_STR), 4, BLACK, true));
        // The box ends with the command that installs the saved package by its full path.
        EXPECT_TRUE(told.informative_text.endsWith("apt install " + answer))
            << told.informative_text.toStdString();
        EXPECT_EQ(viewedFiles(), QStringList{answer});
        EXPECT_EQ(readFile(answer), deb);
    }
    // The same at start: told, offered the package, nothing installed.
    viewed.clear();
    dialogs.clear();
    // A fresh checker runs the check made at start, with askVersionUpdate as its callback for a
    // newer version.
    main_dlg->version_update =
        std::make_unique<VersionUpdate>(*gol::version, menu->update_query_url, signer.publicKey());
    main_dlg->version_update->setInstallLocation(location);
    {
        MessageBoxAnswerer answerer({QMessageBox::No});
        main_dlg->version_update->updateCheckThread(
            [&](const QString &name) { main_dlg->askVersionUpdate(name); });
        ASSERT_TRUE(answerer.waitAllAnswered(10000));
        const auto &ask = answerer.seen()[0];
        EXPECT_EQ(ask.title, str(view_str::V_UPDATE_STR));
        EXPECT_TRUE(ask.text.contains("VorlinUsbDeviceRFTool_V0.0.010"));
        EXPECT_TRUE(ask.informative_text.contains(str(view_str::UPDATE_ASK_DEB_STR)));
    }
    // Without a Debian package on the server the user is only told.
    menu->update_query_url = server->url("/f/nodeb_ver.txt");
    {
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        menu->check_update_action->trigger();
        ASSERT_TRUE(answerer.waitAllAnswered(10000));
        EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::Information);
        EXPECT_TRUE(answerer.seen()[0].informative_text.contains(str(view_str::UPDATE_NO_DEB_STR)));
    }
    // A packaged build without an update server or key: updates come from the package.
    menu->update_public_key.clear();
    // Opening the help menu relabels the entry once the key is empty.
    menu->help_menu->popup(QPoint(0, 0));
    EXPECT_EQ(menu->check_update_action->text(), str(view_str::UPDATES_FROM_PACKAGE_MENU_STR));
    menu->help_menu->close();
    {
        const int requests = server->requestCount();
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        menu->check_update_action->trigger();
        ASSERT_TRUE(answerer.waitAllAnswered(10000));
        EXPECT_EQ(answerer.seen()[0].text,
                  gol::font->formatHtml(str(view_str::UPDATE_FROM_PACKAGE_STR), 4, BLACK, true));
        // No request reached the server: without a key, nothing is asked.
        EXPECT_EQ(server->requestCount(), requests);
    }
    // The installed files and the staging folder are exactly as before, and the download folder is
    // empty.
    EXPECT_EQ(QDir(stage + "/bin").entryList(QDir::Files), staged_before);
    EXPECT_EQ(readFile(program), "the installed program");
    EXPECT_EQ(QDir(tmp.filePath("stage/usr")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"bin", "share"}));
    EXPECT_EQ(QDir(menu->download_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

} // namespace
