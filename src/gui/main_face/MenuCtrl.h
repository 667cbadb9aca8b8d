#pragma once

#include "fun/Fun.h"
#include "update/InstallLocation.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MainDlg;
class QAction;
class QMenu;
class QMenuBar;
class ResultsCenter;
class VersionUpdate;
struct UpdateOutcome;

// The main window's menus: File (open and save a configuration file, exit), View (language)
// and Help (help document, update check by hand, about). Everything runs on the GUI thread
// except the download by hand, which runs on its own thread and reaches the window only
// through the main window's thread-safe operations.
class MenuCtrl final : public QObject
{
    Q_OBJECT

public:
    // What leaves the program: the file dialogs and the shell. Tests replace them.
    struct Shell
    {
        std::function<QString(const Fun::FileTypes &types, const QString &title,
                              const QString &folder)>
            open_file;
        std::function<QString(const Fun::FileTypes &types, const QString &name,
                              const QString &title, const QString &folder)>
            save_file;
        // Any thread: shows the file selected in the file manager.
        std::function<void(const QString &path)> view_file;
        // Opens the file with its associated program.
        std::function<void(const QString &path)> open_run;
    };

    // Builds the menus on menubar, which belongs to parent.
    MenuCtrl(MainDlg *parent, QMenuBar *menubar);

    MainDlg *const parent;
    QMenuBar *const menubar;
    Shell shell;
    // The version query of the check by hand: the product's by default.
    QString update_query_url;
    // The key a package downloaded by hand must be signed with: the product's by default.
    QString update_public_key;
    // Where downloads by hand are made before they are verified ("" the system's temporary
    // folder).
    QString download_root;
    // Where this program lives; found when first needed (tests set it).
    std::optional<InstallLocation> install_location;
    InstallLocation installLocation();
    // Whether updates come from the package manager alone: a packaged install whose build
    // names no update server or key.
    bool updatesFromPackageOnly();

    QMenu *file_menu = nullptr;
    QAction *open_cfg_action = nullptr;
    QAction *save_cfg_action = nullptr;
    QAction *exit_action = nullptr;
    QMenu *view_menu = nullptr;
    QMenu *language_menu = nullptr;
    QAction *chinese_action = nullptr;
    QAction *english_action = nullptr;
    QMenu *help_menu = nullptr;
    QAction *help_file_action = nullptr;
    QAction *check_update_action = nullptr;
    QAction *about_action = nullptr;
    // Results history, limits and the record of each run (its Results menu sits before Help).
    ResultsCenter *results = nullptr;

    // Kept for this run only.
    QString open_cfg_dir;
    QString save_cfg_dir;
    QString out_file_path;
    int server_version = -1;
    QString server_url;
    QString server_deb_url;

    // Empties the menu bar and builds File, View and Help in the current language.
    void initMenu();
    // Switches to the language model: the setting, the message-box buttons, the menus and
    // every text of the window. Nothing happens for the current model.
    void setLanguage(int model);

    void openFaceConfig(const QString &title);
    void saveFaceConfig(const QString &title);
    // After a configuration file was loaded: its language, then every panel.
    void resetFaceView(bool flag);

    void dealSeeHelp();
    // Asks the update server on the GUI thread; the window waits at most a few seconds. A
    // packaged install is offered the version's Debian package instead of the update package.
    void dealCheckUpdate();
    // Runs dealDownloadFile on the thread "dealDownloadFile" for the package at url, announced
    // as version; the progress dialog's Cancel ends it.
    void startDownload(const QString &url, int version);
    // The body of the download thread: the package at url, verified as the announced
    // version exactly as an update is; the result goes to downloadOver on the GUI thread.
    static void dealDownloadFile(const QPointer<MainDlg> &window, const QPointer<MenuCtrl> &menu,
                                 const std::shared_ptr<VersionUpdate> &update, const QString &url,
                                 int version);
    // GUI thread: a refused download is told why; a verified one is kept where the user
    // picks (keepPackage), with the command that installs it when it is a Debian package.
    void downloadOver(const UpdateOutcome &outcome);
    // GUI thread: moves a verified package to the place the user picks in a save dialog
    // (proposed: beside the program, or the Downloads folder for a packaged install), never
    // over an existing file, and shows it in the file manager. Deleted when the user picks
    // nothing. Returns where it went, or "".
    QString keepPackage(const QString &package, const QString &title);

    // The first of rf_tool_face_config.ini, rf_tool_face_config1.ini, ... that folder ("" the
    // working directory) does not hold.
    static QString proposeConfigName(const QString &folder);
    // The path with ".ini" appended unless it already ends so (any case).
    static QString withIniExtension(const QString &path);

private:
    void dealFileMenu(QAction *action);
    void dealViewMenu(QAction *action);
    void dealHelpMenu(QAction *action);
};
