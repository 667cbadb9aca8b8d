/*
 * Builds and runs the main window's menu bar: File loads and saves the window's settings with a
 * results-limits section, View switches the language, a Results menu from ResultsCenter sits
 * before Help, and Help opens the help document, checks for updates by hand and shows the about
 * box. Each menu's triggered signal goes to one dispatcher that compares the action against the
 * stored entry pointers, so those pointers must be the ones the last initMenu built. File dialogs
 * and shell calls go through the Shell call-backs set in the constructor. A download by hand runs
 * on a detached thread and returns to the GUI thread through queued calls, guarded by QPointers to
 * the window and the menu controller.
 */
#include "main_face/MenuCtrl.h"

#include "config/FaceConfig.h"
#include "gol/AppLanguage.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "res/ShippedFiles.h"
#include "results/ResultsCenter.h"
#include "rf_test/RfTestDlg.h"
#include "update/UpdateLimits.h"
#include "update/VersionUpdate.h"
#include "version/Version.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using gol::text;

// Message-box colours: black for plain labels, blue for this program's version and magenta for the
// question or hint lines.
const QColor BLACK(0, 0, 0);
const QColor BLUE(0, 0, 255);
const QColor MAGENTA(255, 0, 255);

// Qt standard icons by number.
constexpr int kOpenIcon = 42;
constexpr int kSaveIcon = 43;
constexpr int kExitIcon = 3;
constexpr int kUpdateIcon = 50;
constexpr int kAboutIcon = 9;

// Used both as the file dialogs' filter and as the suffix withIniExtension appends.
const QString kConfigExtension = QStringLiteral(".ini");

// A file path as message-box text: shown as it is, whatever characters it holds.
QString pathHtml(const QString &path)
{
    // Escaped first, so a name holding "<" or "&" is shown as written and not read as markup.
    return gol::font->formatHtml(path.toHtmlEscaped(), 3, BLACK, true);
}

// One filter entry whose label and pattern are both ".ini".
Fun::FileTypes configFileTypes()
{
    return {{kConfigExtension, kConfigExtension}};
}

// Menus open as windows of their own, which do not take the menu bar's font by themselves.
QMenu *addMenu(QMenuBar *menubar, const QString &title)
{
    QMenu *menu = menubar->addMenu(title);
    menu->setFont(menubar->font());
    return menu;
}

QAction *addEntry(QMenu *menu, const QIcon &icon, const QString &text,
                  const QString &shortcut = QString())
{
    QAction *action = menu->addAction(icon, text);
    // An empty shortcut leaves the entry with no key binding.
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
    }
    return action;
}

// Finding an icon reads its file or searches the icon theme, which would slow the start for
// menus nobody has opened yet: an entry's icon is set when its menu first opens.
void setIconOnFirstShow(QMenu *menu, QAction *action, std::function<QIcon()> icon)
{
    // The action is the connection's context, so the connection goes with the action when a
    // rebuild deletes it; the null test means the icon is loaded on the first opening and kept on
    // later ones.
    QObject::connect(menu, &QMenu::aboutToShow, action, [action, icon = std::move(icon)] {
        if (action->icon().isNull()) {
            action->setIcon(icon());
        }
    });
}

QAction *addLazyIconEntry(QMenu *menu, std::function<QIcon()> icon, const QString &text,
                          const QString &shortcut = QString())
{
    // The entry starts with a null icon, which is what the first-show test relies on.
    QAction *action = addEntry(menu, QIcon(), text, shortcut);
    setIconOnFirstShow(menu, action, std::move(icon));
    return action;
}

// An entry with a standard style icon.
QAction *addStyleIconEntry(QMenu *menu, int icon, const QString &text,
                           const QString &shortcut = QString())
{
    return addLazyIconEntry(
        menu, [icon] { return Fun::getStyleIcon(icon); }, text, shortcut);
}

// An entry with one of the tool's icon files.
QAction *addFileIconEntry(QMenu *menu, const char *icon, const QString &text,
                          const QString &shortcut = QString())
{
    return addLazyIconEntry(
        menu, [icon] { return gol::icon->getIcon(icon); }, text, shortcut);
}

} // namespace

MenuCtrl::MenuCtrl(MainDlg *parent, QMenuBar *menubar)
    : QObject(parent), parent(parent), menubar(menubar),
      update_query_url(gol::version->update_http_url),
      update_public_key(gol::version->update_public_key)
{
    // Default shell: the tool's own file dialogs and file-manager calls; tests can swap these
    // members once construction is done.
    shell.open_file = [](const Fun::FileTypes &types, const QString &title, const QString &folder) {
        return gol::fun->getOpenFile(types, title, folder);
    };
    shell.save_file = [](const Fun::FileTypes &types, const QString &name, const QString &title,
                         const QString &folder) {
        return gol::fun->getSaveFile(types, name, title, folder);
    };
    shell.view_file = [](const QString &path) { FunBase::explorerViewFile(path); };
    shell.open_run = [](const QString &path) { FunBase::openRun(path); };
    // The results store must exist and be open before initMenu, because initMenu adds its menu to
    // the bar.
    results =
        new ResultsCenter(ResultsCenter::defaultPaths(MainDlg::startupSettingsPath()), parent);
    results->open();
    initMenu();
}

void MenuCtrl::initMenu()
{
    // QMenuBar::clear removes the entries but not the menus themselves, which would pile up on
    // each language change without the deleteLater below.
    menubar->clear();
    // A rebuild may start from a handler of these very menus: they go once it has returned.
    for (QMenu *menu : {file_menu, view_menu, help_menu}) {
        if (menu != nullptr) {
            menu->deleteLater();
        }
    }

    file_menu = addMenu(menubar, text(view_str::FILE_STR));
    open_cfg_action = addStyleIconEntry(file_menu, kOpenIcon, text(view_str::RF_OPEN_CONFIG_STR),
                                        QStringLiteral("Ctrl+Alt+O"));
    save_cfg_action = addStyleIconEntry(file_menu, kSaveIcon, text(view_str::RF_SAVE_CONFIG_STR),
                                        QStringLiteral("Ctrl+Alt+S"));
    file_menu->addSeparator();
    exit_action = addStyleIconEntry(file_menu, kExitIcon, text(view_str::EXIT_STR));
    // The entry's text is later used as the title of the dialogs it opens.
    connect(file_menu, &QMenu::triggered, this, &MenuCtrl::dealFileMenu);

    // The language submenu's entries reach the View menu's triggered signal as well.
    view_menu = addMenu(menubar, text(view_str::VIEW_FUN_STR));
    language_menu = view_menu->addMenu(text(view_str::LANGUAGE_STR));
    language_menu->setFont(menubar->font());
    setIconOnFirstShow(view_menu, language_menu->menuAction(),
                       [] { return gol::icon->getIcon(ICON_LANGUAGE); });
    // The current language's entry gets the tick icon and the other a blank one; the marks stay
    // right because every language change rebuilds the menus.
    const auto mark = [](bool current) { return current ? ICON_SELECT : ICON_BLANK; };
    chinese_action = addFileIconEntry(language_menu, mark(gol::language->isChineseModel()),
                                      QStringLiteral("简体中文"), QStringLiteral("Ctrl+Alt+C"));
    english_action = addFileIconEntry(language_menu, mark(gol::language->isEnglishModel()),
                                      QStringLiteral("English"), QStringLiteral("Ctrl+Alt+E"));
    connect(view_menu, &QMenu::triggered, this, &MenuCtrl::dealViewMenu);

    // Added here so the Results menu lands between View and Help.
    results->addMenu(menubar);

    help_menu = addMenu(menubar, text(view_str::HELP_FUN_STR));
    help_file_action = addFileIconEntry(help_menu, ICON_HELP_FILE,
                                        text(view_str::SEE_HELP_FILE_STR), QStringLiteral("F1"));
    help_menu->addSeparator();
    check_update_action = addStyleIconEntry(
        help_menu, kUpdateIcon, text(view_str::CHECK_UPDATE_STR), QStringLiteral("Ctrl+Alt+U"));
    help_menu->addSeparator();
    about_action = addStyleIconEntry(help_menu, kAboutIcon, text(view_str::SEE_ABORT_STR),
                                     QStringLiteral("Ctrl+Alt+A"));
    connect(help_menu, &QMenu::triggered, this, &MenuCtrl::dealHelpMenu);
    // Whether this is a packaged install is found only when it matters, not at start.
    connect(help_menu, &QMenu::aboutToShow, check_update_action, [this] {
        // Computed on each opening of Help; the first opening is what makes installLocation look
        // up the install when no updater found it first.
        check_update_action->setText(text(updatesFromPackageOnly()
                                              ? view_str::UPDATES_FROM_PACKAGE_MENU_STR
                                              : view_str::CHECK_UPDATE_STR));
    });
}

void MenuCtrl::dealFileMenu(QAction *action)
{
    if (action == open_cfg_action) {
        openFaceConfig(action->text());
    } else if (action == save_cfg_action) {
        saveFaceConfig(action->text());
    } else if (action == exit_action) {
        // No flag given, so closing still writes the start-up settings file.
        parent->setExit();
    }
}

void MenuCtrl::dealViewMenu(QAction *action)
{
    if (action == chinese_action) {
        setLanguage(LGM_CN);
    } else if (action == english_action) {
        setLanguage(LGM_EN);
    }
}

void MenuCtrl::dealHelpMenu(QAction *action)
{
    if (action == help_file_action) {
        dealSeeHelp();
    } else if (action == check_update_action) {
        dealCheckUpdate();
    } else if (action == about_action) {
        parent->setViewAbout();
    }
}

void MenuCtrl::setLanguage(int model)
{
    // When the model is refused nothing is stored and the menus stay as they are.
    if (!gol::language->setModel(model)) {
        return;
    }
    // Order matters: the setting is stored, the application's language applied, the menus rebuilt
    // with the new texts, then the window's texts reloaded.
    gol::face_cfg->setIntCfg(FACE_I_LANGUAGE, model);
    AppLanguage::apply(*gol::main_app, *gol::language);
    initMenu();
    parent->reflashView();
}

void MenuCtrl::openFaceConfig(const QString &title)
{
    // Checked before the file dialog so a busy device stops the user early, and again after it.
    if (!parent->rf_test_face->checkAllowOpen()) {
        parent->viewMessageBox(
            title, 0, QMessageBox::Warning,
            gol::font->formatHtml(text(view_str::BUSY_NO_ALLOW_STR), 4, WARNING_COLOR, true));
        return;
    }
    // Starts in the last folder opened from, else the last one saved to, else an empty folder
    // passed to the dialog.
    const QString folder = !open_cfg_dir.isEmpty() ? open_cfg_dir : save_cfg_dir;
    const QString path = shell.open_file(configFileTypes(), title, folder);
    if (path.isEmpty()) {
        return;
    }
    // Remembered even when reading the file then fails.
    open_cfg_dir = QFileInfo(path).absolutePath();
    // The main window stays usable while the dialog is open: the device may have been opened
    // meanwhile.
    if (!parent->rf_test_face->checkAllowOpen()) {
        parent->viewMessageBox(
            title, 0, QMessageBox::Warning,
            gol::font->formatHtml(text(view_str::BUSY_NO_ALLOW_STR), 4, WARNING_COLOR, true));
        return;
    }
    // A file without a single setting line is no configuration file.
    const ConfigReadReport report = gol::face_cfg->readConfig(path);
    // A file that reads but holds zero setting lines is treated like one that could not be read.
    if (report.read && report.settings > 0) {
        FileProblem limits_problem;
        // The limits come from the same file; their refusal is only added to the message, the
        // window settings stay loaded.
        const bool limits_taken = results->loadLimitsFromConfig(path, &limits_problem);
        QString informative =
            gol::font->formatHtml(text(view_str::OPEN_SUCCESS_STR), 4, SUCCESS_COLOR, true);
        if (!limits_taken) {
            informative += QStringLiteral("<br>") +
                           gol::font->formatHtml(text(view_str::RES_CONFIG_LIMITS_REFUSED_STR), 3,
                                                 FAIL_COLOR, true) +
                           QStringLiteral("<br>") +
                           limits_problem.text(*gol::language).toHtmlEscaped();
        }
        // A non-empty backup means the file was read only in part; its text is shown escaped under
        // a warning line.
        if (!report.backup.isEmpty()) {
            informative +=
                QStringLiteral("<br>") +
                gol::font->formatHtml(text(view_str::CFG_PART_READ_STR), 3, WARNING_COLOR, true) +
                QStringLiteral("<br>") + report.backup.toHtmlEscaped();
        }
        // The box's result goes to resetFaceView once the user closes it, which then applies the
        // loaded settings to the window.
        parent->viewMessageBox(title, 0, QMessageBox::NoIcon, pathHtml(path), informative,
                               [this](bool flag) { resetFaceView(flag); });
    } else {
        QString informative =
            gol::font->formatHtml(text(view_str::OPEN_FAIL_STR), 4, FAIL_COLOR, true);
        // Only the first problem found is shown under the failure line.
        if (report.first_problem) {
            informative +=
                QStringLiteral("<br>") + report.first_problem.text(*gol::language).toHtmlEscaped();
        }
        parent->viewMessageBox(title, 0, QMessageBox::Critical, pathHtml(path), informative);
    }
}

void MenuCtrl::resetFaceView(bool)
{
    // A file with no language setting counts as LGM_CN; the language is switched only when it
    // differs from the current one.
    const int model = gol::face_cfg->getIntCfg(FACE_I_LANGUAGE).value_or(LGM_CN);
    if (model != gol::language->getModel()) {
        setLanguage(model);
    }
    // Panels are reset after any language switch, so they read the new texts.
    parent->rf_test_face->resetFaceConfig();
}

void MenuCtrl::saveFaceConfig(const QString &title)
{
    // The mirror of the open fallback: last save folder first, then last open folder.
    const QString folder = !save_cfg_dir.isEmpty() ? save_cfg_dir : open_cfg_dir;
    const QString chosen =
        shell.save_file(configFileTypes(), proposeConfigName(folder), title, folder);
    if (chosen.isEmpty()) {
        return;
    }
    // The folder comes from the name as chosen, before ".ini" may be appended.
    save_cfg_dir = QFileInfo(chosen).absolutePath();
    const QString path = withIniExtension(chosen);
    // Recorded before saving, so it holds the path even when the save fails.
    out_file_path = path;
    QString error;
    // The results limits are written into the same file as the window settings.
    if (gol::face_cfg->saveConfig(path, &error, results->limitsConfigLines())) {
        parent->viewMessageBox(
            title, 0, QMessageBox::NoIcon, pathHtml(path),
            gol::font->formatHtml(text(view_str::SAVE_SUCCESS_STR), 4, SUCCESS_COLOR, true),
            [this, path](bool) { shell.view_file(path); });
    } else {
        parent->viewMessageBox(
            title, 0, QMessageBox::Critical, pathHtml(path),
            gol::font->formatHtml(text(view_str::SAVE_FAIL_STR), 4, FAIL_COLOR, true) +
                QStringLiteral("<br>") + error.toHtmlEscaped());
    }
}

QString MenuCtrl::proposeConfigName(const QString &folder)
{
    // An empty folder means the process's current directory.
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    const QString stem = QStringLiteral("rf_tool_face_config");
    QString name = stem + kConfigExtension;
    // Example: with rf_tool_face_config.ini and rf_tool_face_config1.ini present, n=1 is taken,
    // n=2 is free, so rf_tool_face_config2.ini is proposed.
    for (int n = 1; dir.exists(name); ++n) {
        name = stem + QString::number(n) + kConfigExtension;
    }
    return name;
}

QString MenuCtrl::withIniExtension(const QString &path)
{
    // "a.INI" is kept as it is; "a.txt" becomes "a.txt.ini".
    return path.endsWith(kConfigExtension, Qt::CaseInsensitive) ? path : path + kConfigExtension;
}

void MenuCtrl::dealSeeHelp()
{
    // Any model other than English gets the Chinese help file.
    const QString name = gol::language->isEnglishModel() ? gol::version->help_en_file_name
                                                         : gol::version->help_cn_file_name;
    const QString relative = gol::version->res_file_path + QLatin1Char('/') + name;
    // A relative path, so it is looked up against the working directory first.
    if (QFileInfo(relative).isFile()) {
        shell.open_run(relative);
        return;
    }
    // When no shipped copy is found either, nothing happens and nothing is shown.
    const QString shipped = ShippedFiles::locate(relative);
    if (!QFileInfo(shipped).isFile()) {
        return;
    }
    // A copy beside the settings file; an existing one stays as it is.
    QFile::copy(shipped, name);
    // The shipped file is opened whether or not the copy was made.
    shell.open_run(shipped);
}

InstallLocation MenuCtrl::installLocation()
{
    // Found once and cached for the rest of the run; tests may fill it beforehand.
    if (!install_location) {
        // The start step's updater has usually found it already, off the GUI thread.
        install_location = parent->version_update != nullptr
                               ? parent->version_update->installLocation()
                               : InstallLocation::ofThisProcess();
    }
    return *install_location;
}

bool MenuCtrl::updatesFromPackageOnly()
{
    // With an update server and key configured the install location is not consulted at all.
    return !VersionUpdate::isConfigured(update_query_url, update_public_key) &&
           installLocation().packaged;
}

void MenuCtrl::dealCheckUpdate()
{
    const QString title = text(view_str::CHECK_UPDATE_STR);
    if (updatesFromPackageOnly()) {
        parent->viewMessageBox(
            title, 0, QMessageBox::Information,
            gol::font->formatHtml(text(view_str::UPDATE_FROM_PACKAGE_STR), 4, BLACK, true));
        return;
    }
    // This updater exists only for the version query; a download uses a separate one on its own
    // thread.
    VersionUpdate update(*gol::version, update_query_url, update_public_key);
    // The window waits for the answer: no longer for a server that answers too slowly than for
    // one that cannot be reached.
    UpdateLimits limits;
    // Sets the whole request's limit to the connect limit, so a slow answer is cut off as soon as
    // an unreachable server would be.
    limits.total_timeout_ms = limits.connect_timeout_ms;
    update.setLimits(limits);
    const ServerVersion server = update.getServerVersion();
    // Without a version line there is nothing to compare or to name a download after.
    if (!server.ok || server.version < 0) {
        parent->viewMessageBox(
            title, 0, QMessageBox::Critical,
            gol::font->formatHtml(text(view_str::CHECK_UPDATE_FAIL_STR), 4, FAIL_COLOR, true));
        return;
    }
    // Kept for this run, so the download and later checks can use them.
    server_version = server.version;
    server_url = server.url;
    server_deb_url = server.deb_url;
    const QString versions =
        gol::font->formatHtml(text(view_str::CURRENT_VERSION_STR), 3, BLACK, true) +
        gol::font->formatHtml(QStringLiteral(" V") + gol::version->calcVersionStr(), 4, BLUE,
                              true) +
        QStringLiteral(" - ") +
        gol::font->formatHtml(text(view_str::SEVER_VERSION_STR), 3, BLACK, true) +
        gol::font->formatHtml(QStringLiteral("V") + gol::version->calcVersionStr(server_version), 4,
                              WARNING_COLOR, true);
    // A non-packaged install is offered the update package itself.
    if (!installLocation().packaged) {
        if (parent->viewMessageBox(
                title, 1, QMessageBox::Question, versions,
                gol::font->formatHtml(text(view_str::ASK_DOWNLOAD_STR), 4, MAGENTA, true))) {
            startDownload(server_url, server_version);
        }
        return;
    }
    // A packaged install is updated through its package: only that is offered.
    const QString packaged =
        gol::font->formatHtml(text(view_str::UPDATE_FROM_PACKAGE_STR), 4, BLACK, true);
    // A packaged install without a Debian package on the server is only told of the new version.
    if (server_deb_url.isEmpty()) {
        parent->viewMessageBox(
            title, 0, QMessageBox::Information, versions,
            packaged + QStringLiteral("<br>") +
                gol::font->formatHtml(text(view_str::UPDATE_NO_DEB_STR), 4, MAGENTA, true));
        return;
    }
    if (parent->viewMessageBox(
            title, 1, QMessageBox::Question, versions,
            packaged + QStringLiteral("<br>") +
                gol::font->formatHtml(text(view_str::UPDATE_ASK_DEB_STR), 4, MAGENTA, true))) {
        startDownload(server_deb_url, server_version);
    }
}

void MenuCtrl::startDownload(const QString &url, int version)
{
    // Built with no query URL, only the signing key, because it fetches the URL it is given.
    auto update = std::make_shared<VersionUpdate>(*gol::version, QString(), update_public_key);
    if (!download_root.isEmpty()) {
        update->setDownloadRoot(download_root);
    }
    // A weak reference, so the cancel call-back does not keep the updater alive; once the thread
    // has let go of it, Cancel does nothing.
    parent->cancel_download = [weak = std::weak_ptr<VersionUpdate>(update)] {
        if (const auto running = weak.lock()) {
            running->cancel();
        }
    };
    // The thread gets guarded pointers so it can tell whether the window or this controller has
    // been deleted.
    const QPointer<MainDlg> window(parent);
    const QPointer<MenuCtrl> menu(this);
    try {
        // Detached so the menu returns at once; the shared pointer copied into the thread keeps
        // the updater alive until the thread ends. std::thread throws std::system_error when no
        // thread can be started.
        std::thread(&MenuCtrl::dealDownloadFile, window, menu, update, url, version).detach();
    } catch (const std::system_error &) {
        parent->viewMessageBox(
            text(view_str::DOWNLOAD_STR), 0, QMessageBox::Critical,
            gol::font->formatHtml(text(view_str::V_UPDATE_FAIL_STR), 4, FAIL_COLOR, true));
    }
}

void MenuCtrl::dealDownloadFile(const QPointer<MainDlg> &window, const QPointer<MenuCtrl> &menu,
                                const std::shared_ptr<VersionUpdate> &update, const QString &url,
                                int version)
{
    // The window may close while the file arrives: it is reached only from the GUI thread.
    MainDlg::postToWindow(window, [](MainDlg &main) {
        main.setUpdateDlgView(text(view_str::DOWNLOAD_STR), text(view_str::DLD_UPDATE_STR));
    });
    const UpdateOutcome outcome =
        update->fetchVerified(url, version, [&window](qint64 total, qint64 received) {
            MainDlg::postToWindow(window, [total, received](MainDlg &main) {
                main.versionUpdateProgressView(total, received);
            });
        });
    // Queued on the application object, so the lambda and its menu check run on the GUI thread.
    const bool delivered = QMetaObject::invokeMethod(
        qApp,
        [menu, outcome] {
            if (!menu.isNull()) {
                menu->downloadOver(outcome);
            } else {
                // With the controller gone nobody can keep the package, so it is deleted.
                VersionUpdate::discardPackage(outcome.package);
            }
        },
        Qt::QueuedConnection);
    if (!delivered) {
        // If the call could not be queued the package is deleted here, so no downloaded file stays
        // behind.
        VersionUpdate::discardPackage(outcome.package);
    }
}

void MenuCtrl::downloadOver(const UpdateOutcome &outcome)
{
    // Cleared first, so a later Cancel no longer reaches the finished updater.
    parent->cancel_download = nullptr;
    // Closes the progress dialog with whether the download succeeded.
    parent->sendUpdateProgressOver(outcome.failure == UpdateFailure::None, 0);
    const QString title = text(view_str::DOWNLOAD_STR);
    if (outcome.failure != UpdateFailure::None) {
        parent->viewUpdateFailure(title, outcome);
        return;
    }
    const QString kept = keepPackage(outcome.package, title);
    // Empty means the package was deleted or could not be moved; only a kept ".deb" (any case)
    // gets an install command.
    if (kept.isEmpty() || !kept.endsWith(QLatin1String(".deb"), Qt::CaseInsensitive)) {
        return;
    }
    // Whether pkexec is on the PATH decides the form of the command shown.
    const bool pkexec = !QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty();
    parent->viewMessageBox(
        title, 0, QMessageBox::Information,
        gol::font->formatHtml(text(view_str::UPDATE_INSTALL_DEB_STR), 4, BLACK, true),
        VersionUpdate::debInstallCommand(kept, pkexec));
}

QString MenuCtrl::keepPackage(const QString &package, const QString &title)
{
    const QFileInfo info(package);
    // QFileInfo::suffix gives only the last part, so "tool.tar.gz" is offered as ".gz".
    const QString extension = QLatin1Char('.') + info.suffix();
    QString folder = installLocation().unpackPlace();
    if (installLocation().packaged) {
        // A packaged install proposes the user's Downloads folder instead of the place beside the
        // program.
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    const QString chosen =
        shell.save_file({{extension, extension}}, info.fileName(), title, folder);
    // Cancelling the save dialog deletes the verified package.
    if (chosen.isEmpty()) {
        VersionUpdate::discardPackage(package);
        return QString();
    }
    const QString kept = VersionUpdate::keepPackage(package, QFileInfo(chosen).absolutePath(),
                                                    QFileInfo(chosen).fileName());
    // When the move fails the package is deleted as well and the user is told which path failed.
    if (kept.isEmpty()) {
        VersionUpdate::discardPackage(package);
        parent->viewMessageBox(
            title, 0, QMessageBox::Critical, pathHtml(chosen),
            gol::font->formatHtml(text(view_str::SAVE_FAIL_STR), 4, FAIL_COLOR, true));
        return QString();
    }
    // Only shown, never started.
    shell.view_file(kept);
    return kept;
}
