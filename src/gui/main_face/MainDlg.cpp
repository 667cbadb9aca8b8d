/*
 * Builds and runs the main window. The constructor wires up the RF test face, the menu and an
 * optional line-database status, and a timer then runs the rest of start-up: face initialisation,
 * the update check and notices about the settings file. Callbacks from other threads reach the
 * window through postToWindow, which queues them on the application object and drops them once the
 * window is gone. An update runs from versionUpdateAskView through the progress dialog to
 * versionUpdateResultView, which may save the settings, hand them to the new version and exit.
 * Closing saves the startup settings unless an exit was set.
 */
#include "main_face/MainDlg.h"

#include "CloseSignals.h"
#include "about/AboutDlg.h"
#include "config/FaceConfig.h"
#include "config/SettingsFileKeeper.h"
#include "config/SettingsLocation.h"
#include "fun/Fun.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/LineDbStatusView.h"
#include "main_face/MenuCtrl.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "res/StyleSheets.h"
#include "results/ResultsCenter.h"
#include "rf_test/RfTestDlg.h"
#include "update/UpdateProgressDlg.h"
#include "update/VersionUpdate.h"
#include "version/Version.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QTimer>

namespace {

// Passes through only the four standard icons. Any other int, 0 included, gives NoIcon, so callers
// can pass 0 for a box without an icon.
QMessageBox::Icon messageBoxIcon(int icon)
{
    switch (icon) {
    case QMessageBox::Information:
    case QMessageBox::Warning:
    case QMessageBox::Critical:
    case QMessageBox::Question:
        return static_cast<QMessageBox::Icon>(icon);
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

// The global pointers are set before the faces are created, so code run while building them can
// already reach this window. The RF test face takes ownership of the backend it is handed.
MainDlg::MainDlg(std::shared_ptr<HidBackend> backend)
{
    registerSignalTypes();
    setupUi(this);
    // Without a current screen rectangle, the geometry from setupUi stays as it is.
    if (const std::optional<QRect> screen = Fun::getCurrentScreenRect()) {
        setGeometry(calcWindowGeometry(*screen));
    }
    gol::main_dlg = this;
    gol::fun->main_face = this;

    setWindowTitle(gol::version->tool_name);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowIcon(gol::icon->getIcon(ICON_LOGO));
    centralwidget->setStyleSheet(tab_widget_content);
    connect(this, &MainDlg::status_updated, this, &MainDlg::setStatusView);

    rf_test_face = new RfTestDlg(this, std::move(backend));
    rf_test_face->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    faceLayout->addWidget(rf_test_face);

    connect(this, &MainDlg::about_view, this, &MainDlg::viewAbout);
    menu_ctrl = new MenuCtrl(this, menubar);
    // The menu controller must exist first, because it owns the results center handed to the face
    // here and read by addLineDbStatus.
    rf_test_face->setResultsCenter(menu_ctrl->results);
    addLineDbStatus();
    connect(this, &MainDlg::message_box_view, this, &MainDlg::viewMessageBox);
    exit_flag = false;
    close_signals = new CloseSignals(this);
    connect(close_signals, &CloseSignals::closeRequested, this, &MainDlg::closeOnRequest);

    // Deferred so that the rest of start-up runs from the event loop after construction, not
    // inside the constructor.
    QTimer::singleShot(500, this, &MainDlg::waitFaceViewAfterRun);
}

MainDlg::~MainDlg()
{
    // Each global is cleared only if it still points at this object, so an entry that names
    // another window is left alone.
    if (gol::main_dlg == this) {
        gol::main_dlg = nullptr;
    }
    if (gol::fun != nullptr && gol::fun->main_face == this) {
        gol::fun->main_face = nullptr;
    }
}

void MainDlg::registerSignalTypes()
{
    // Registered by name so a MessageCallback can be carried in queued signals such as
    // message_box_view.
    qRegisterMetaType<MessageCallback>("MessageCallback");
    RfTestDlg::registerSignalTypes();
}

QRect MainDlg::calcWindowGeometry(const QRect &screen)
{
    // Centres a window 60% of the screen's size, using integer division. A 1920x1080 screen at
    // (0,0) gives 1152x648 placed at (384,216).
    const int width = screen.width() * 6 / 10;
    const int height = screen.height() * 6 / 10;
    return QRect(screen.left() + (screen.width() - width) / 2,
                 screen.top() + (screen.height() - height) / 2, width, height);
}

void MainDlg::waitFaceViewAfterRun()
{
    rf_test_face->initFace();
    // UniqueConnection keeps each connection single if this slot ever runs again.
    connect(this, &MainDlg::version_updated, this, &MainDlg::versionUpdateAskView,
            Qt::UniqueConnection);
    connect(this, &MainDlg::update_progress_show, this, &MainDlg::viewUpdateDlg,
            Qt::UniqueConnection);
    connect(this, &MainDlg::update_progress_over, this, &MainDlg::updateProgressOver,
            Qt::UniqueConnection);
    version_update = std::make_unique<VersionUpdate>(*gol::version, gol::version->update_http_url,
                                                     gol::version->update_public_key);
    // The check may answer after the window has been destroyed. The QPointer lets postToWindow
    // drop the answer in that case.
    const QPointer<MainDlg> self(this);
    version_update->startUpdateCheck([self](const QString &name) {
        postToWindow(self, [name](MainDlg &window) { window.askVersionUpdate(name); });
    });
    // Each report opens a modal box, so the two notices appear one after the other, incomplete
    // settings first.
    reportIncompleteSettings();
    reportSettingsInUserFolder();
}

QString MainDlg::startupSettingsPath()
{
    return SettingsLocation::current().filePath();
}

void MainDlg::reportSettingsInUserFolder()
{
    const SettingsLocation location = SettingsLocation::current();
    if (!location.userFolderIsNew()) {
        return;
    }
    viewMessageBox(gol::language->getStr(view_str::CFG_FILE_STR), 0, QMessageBox::Information,
                   gol::font->formatHtml(gol::language->getStr(view_str::CFG_IN_USER_FOLDER_STR), 4,
                                         WARNING_COLOR, true),
                   QDir::toNativeSeparators(location.absoluteFilePath()));
}

void MainDlg::reportIncompleteSettings()
{
    const QString path = startupSettingsPath();
    // Without a pending backup reported by SettingsFileKeeper there is nothing to say. Otherwise
    // the informative text names the settings file and, after an arrow, the backup.
    const std::optional<QString> backup = SettingsFileKeeper::pendingBackup(path);
    if (!backup) {
        return;
    }
    viewMessageBox(gol::language->getStr(view_str::CFG_FILE_STR), 0, QMessageBox::Warning,
                   gol::font->formatHtml(gol::language->getStr(view_str::CFG_PART_READ_STR), 4,
                                         WARNING_COLOR, true),
                   QFileInfo(path).absoluteFilePath() + QStringLiteral("\n→ ") + *backup);
}

void MainDlg::postToWindow(const QPointer<MainDlg> &window, std::function<void(MainDlg &)> fn)
{
    // The call is queued on the application object, not on the window, so queuing never depends on
    // the receiver. The QPointer is checked when the call runs, and a destroyed window reads as
    // null.
    QMetaObject::invokeMethod(
        qApp,
        [window, fn = std::move(fn)] {
            if (!window.isNull()) {
                fn(*window);
            }
        },
        Qt::QueuedConnection);
}

// Mode 1 shows Yes/No and accepts on Yes, mode 2 shows OK/Cancel, and any other mode shows a
// single OK. The result is true only when the accepting button ends the box, and the callback
// receives the same value.
bool MainDlg::viewMessageBox(const QString &title, int mode, int icon, const QString &text,
                             const QString &informative, const MessageCallback &callback,
                             QWidget *parent)
{
    // A null parent falls back to this window.
    QMessageBox box(parent != nullptr ? parent : this);
    box.setWindowIcon(gol::icon->getIcon(ICON_LOGO));
    box.setWindowTitle(title);
    box.setIcon(messageBoxIcon(icon));
    // An empty text or informative text leaves that part of the box unset.
    if (!text.isEmpty()) {
        box.setText(text);
    }
    if (!informative.isEmpty()) {
        box.setInformativeText(informative);
    }
    QMessageBox::StandardButton accept_button = QMessageBox::Ok;
    if (mode == 1) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        accept_button = QMessageBox::Yes;
    } else if (mode == 2) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.exec();
    // With the single OK button, Escape and the close button also end the box through OK.
    const bool result =
        box.clickedButton() != nullptr && box.clickedButton() == box.button(accept_button);
    // The callback runs synchronously, after the modal box has closed.
    if (callback) {
        callback(result);
    }
    return result;
}

void MainDlg::setViewMessageBox(const QString &title, int mode, int icon, const QString &text,
                                const QString &informative, const MessageCallback &callback,
                                QWidget *parent)
{
    // Through the signal's automatic connection, a call made from another thread shows the box on
    // the window's thread. The answer then reaches the caller only through the callback, because
    // this method returns nothing.
    emit message_box_view(title, mode, icon, text, informative, callback, parent);
}

void MainDlg::setStatusView(const QString &text, const QColor &color)
{
    // An empty text clears the label instead of showing a bare ">> " marker.
    if (text.isEmpty()) {
        statusLabel->clear();
        return;
    }
    statusLabel->setText(QStringLiteral(">> ") + gol::font->formatHtml(text, 4, color, true));
}

void MainDlg::statusUpdateView(const QString &text, const QColor &color)
{
    // Emitting a signal instead of writing the label directly lets worker threads update the
    // status line.
    emit status_updated(text, color);
}

void MainDlg::setViewAbout()
{
    emit about_view();
}

void MainDlg::viewAbout()
{
    // Each call opens a new non-modal About dialog that deletes itself when it is closed.
    auto *about = new AboutDlg(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void MainDlg::reflashView()
{
    rf_test_face->reflashView();
    // line_db_status stays null when no line database is configured.
    if (line_db_status != nullptr) {
        line_db_status->reflashView();
    }
}

void MainDlg::addLineDbStatus()
{
    ResultsCenter *results = menu_ctrl->results;
    // Without a configured line database no view is created, and line_db_status stays null.
    if (!results->lineConfigured()) {
        return;
    }
    line_db_status = new LineDbStatusView(centralwidget);
    // The status label is moved into a horizontal row that takes its old place in the layout. The
    // label and the database view share the width 1:2.
    const int index = verticalLayout->indexOf(statusLabel);
    verticalLayout->removeWidget(statusLabel);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(statusLabel, 1);
    row->addWidget(line_db_status, 2);
    verticalLayout->insertLayout(index, row);
    connect(results, &ResultsCenter::lineStatusChanged, line_db_status,
            &LineDbStatusView::showStatus);
}

void MainDlg::setExit(bool flag)
{
    // The flag is set before close, so closeEvent skips saving. The event loop is then asked to
    // end with exit code 0.
    exit_flag = flag;
    close();
    QCoreApplication::exit(0);
}

void MainDlg::closeOnRequest()
{
    // close_requested turns a save failure during the close into a log warning instead of a
    // message box while every window closes.
    close_requested = true;
    QApplication::closeAllWindows();
}

void MainDlg::closeEvent(QCloseEvent *event)
{
    // A file dialog left open would keep the program running without its window.
    gol::fun->closeFileDialog();
    // With exit_flag set, for example by a finished update, the settings are not saved again here.
    if (!exit_flag) {
        saveStartupSettings();
    }
    event->accept();
}

void MainDlg::saveStartupSettings()
{
    const QString path = startupSettingsPath();
    QString error;
    // saveConfig returns true on success; on failure it fills error, which the messages below
    // show.
    if (gol::face_cfg->saveConfig(path, &error)) {
        return;
    }
    const QString where = QFileInfo(path).absoluteFilePath();
    // During a requested close the failure is only logged, with the path and the error in
    // parentheses.
    if (close_requested) {
        qWarning().noquote() << gol::language->getStr(view_str::CFG_SAVE_FAIL_STR) << where
                             << '(' + error + ')';
        return;
    }
    viewMessageBox(gol::language->getStr(view_str::CFG_FILE_STR), 0, QMessageBox::Critical,
                   gol::font->formatHtml(gol::language->getStr(view_str::CFG_SAVE_FAIL_STR), 4,
                                         FAIL_COLOR, true),
                   where + QStringLiteral("\n") + error);
}

void MainDlg::askVersionUpdate(const QString &name)
{
    emit version_updated(name);
}

void MainDlg::versionUpdateAskView(const QString &name)
{
    const QString title = gol::language->getStr(view_str::V_UPDATE_STR);
    const InstallLocation where = version_update->installLocation();
    // An installation from a package takes its own path, which may offer a package download
    // instead.
    if (where.packaged) {
        viewPackagedUpdate(name);
        return;
    }
    // The new version's name replaces each "%s" in the translated question.
    const QString question =
        gol::language->getStr(view_str::V_UPDATE_ASK_STR).replace(QStringLiteral("%s"), name);
    // Where this program is and where the new version will go, both from its own location.
    const QString paths = pathLines({{view_str::UPDATE_PROGRAM_AT_STR, where.program},
                                     {view_str::UPDATE_NEW_PLACE_STR, where.unpackPlace()}});
    // A refused question ends here. Otherwise the progress dialog opens before the download
    // starts, and its Cancel button reaches the updater through cancel_download.
    if (!viewMessageBox(title, 1, QMessageBox::Question,
                        gol::font->formatHtml(question, 4, WARNING_COLOR, true), paths)) {
        return;
    }
    viewUpdateDlg(gol::language->getStr(view_str::DLD_UPDATE_STR), QString());
    cancel_download = [this] { version_update->cancel(); };
    const QPointer<MainDlg> self(this);
    // Progress and outcome arrive through callbacks that go through postToWindow, so they run on
    // the GUI thread and only while the window exists.
    const bool started = version_update->startUpdate(
        [self](qint64 total, qint64 received) {
            postToWindow(self, [total, received](MainDlg &window) {
                window.versionUpdateProgressView(total, received);
            });
        },
        [self](const UpdateOutcome &outcome) {
            postToWindow(self, [outcome](MainDlg &window) { window.versionUpdateResult(outcome); });
        });
    // If the download did not start, the dialog opened above is closed again.
    if (!started) {
        setUpdateDlgClose();
    }
}

void MainDlg::viewPackagedUpdate(const QString &name)
{
    const QString title = gol::language->getStr(view_str::V_UPDATE_STR);
    const QString news =
        gol::language->getStr(view_str::UPDATE_NEW_VERSION_STR).replace(QStringLiteral("%s"), name);
    const QString text = gol::font->formatHtml(news, 4, WARNING_COLOR, true);
    QString informative = gol::font->formatHtml(
        gol::language->getStr(view_str::UPDATE_FROM_PACKAGE_STR), 4, QColor(0, 0, 0), true);
    // A download is offered only with a package URL and a configured updater. Otherwise the box
    // only gives the information.
    const bool offered =
        !version_update->update_deb_url.isEmpty() && version_update->isConfigured();
    if (!offered) {
        viewMessageBox(title, 0, QMessageBox::Information, text, informative);
        return;
    }
    informative += QStringLiteral("<br>") +
                   gol::font->formatHtml(gol::language->getStr(view_str::UPDATE_ASK_DEB_STR), 4,
                                         WARNING_COLOR, true);
    if (viewMessageBox(title, 1, QMessageBox::Question, text, informative)) {
        // The package download itself is left to the menu controller.
        menu_ctrl->startDownload(version_update->update_deb_url, version_update->update_version);
    }
}

QString MainDlg::pathLines(const std::vector<std::pair<const char *, QString>> &lines)
{
    QStringList html;
    // Each pair becomes a translated label with the native, HTML-escaped path on the next line.
    // The pairs are joined by <br>.
    for (const auto &[key, path] : lines) {
        html << gol::font->formatHtml(gol::language->getStr(key), 3, QColor(0, 0, 0), false) +
                    QStringLiteral("<br>") +
                    gol::font->formatHtml(QDir::toNativeSeparators(path).toHtmlEscaped(), 3,
                                          QColor(0, 0, 0), true);
    }
    return html.join(QStringLiteral("<br>"));
}

QString MainDlg::downloadProgressText(qint64 total, qint64 received)
{
    const auto megabytes = [](qint64 bytes) {
        // Bytes are divided by 1024 twice. A total of 2097152 and 1572864 received give "2.000 MB
        // " plus the label, ':' and "1.500 MB ".
        return QString::asprintf("%.3f MB ", double(bytes) / 1024 / 1024);
    };
    return megabytes(total) + gol::language->getStr(view_str::UPDATE_HAVE_DLD_STR) +
           QLatin1Char(':') + megabytes(received);
}

void MainDlg::versionUpdateProgressView(qint64 total, qint64 received)
{
    setUpdatedDlgMegView(downloadProgressText(total, received));
    setUpdateDlgProgressView(total, received);
}

void MainDlg::versionUpdateResult(const UpdateOutcome &outcome)
{
    // The automatic connection runs this at once on the window's thread and queues it from any
    // other thread. The dialog is closed before the result is shown.
    QMetaObject::invokeMethod(this, [this, outcome] {
        setUpdateDlgClose();
        versionUpdateResultView(outcome);
    });
}

void MainDlg::sendUpdateProgressOver(bool ok, int view_result)
{
    emit update_progress_over(ok, view_result);
}

void MainDlg::updateProgressOver(bool ok, int view_result)
{
    // A view_result of 0 only closes the dialog. Otherwise ok becomes result 1, or 0 with
    // DownloadFailed, and the usual result view follows.
    setUpdateDlgClose();
    if (view_result != 0) {
        UpdateOutcome outcome;
        outcome.result = ok ? 1 : 0;
        outcome.failure = ok ? UpdateFailure::None : UpdateFailure::DownloadFailed;
        versionUpdateResultView(outcome);
    }
}

void MainDlg::viewUpdateFailure(const QString &title, const UpdateOutcome &outcome)
{
    // The download-failure text is the default; the cases below replace it.
    const char *key = view_str::UPDATE_DOWNLOAD_FAIL_STR;
    switch (outcome.failure) {
    case UpdateFailure::None:
    case UpdateFailure::Cancelled:
        return; // the user ended it: nothing to explain
    case UpdateFailure::DownloadFailed:
        break;
    case UpdateFailure::NotAuthentic:
        key = view_str::UPDATE_NOT_AUTHENTIC_STR;
        break;
    case UpdateFailure::NotInstalled:
        key = view_str::UPDATE_NOT_INSTALLED_STR;
        break;
    case UpdateFailure::NotStarted:
        key = view_str::UPDATE_NOT_STARTED_STR;
        break;
    case UpdateFailure::Packaged:
        key = view_str::UPDATE_FROM_PACKAGE_STR;
        break;
    }
    const QString text = gol::font->formatHtml(gol::language->getStr(key), 4, FAIL_COLOR, true);
    QString why;
    if (!outcome.reason.isEmpty()) {
        why = gol::font->formatHtml(QDir::toNativeSeparators(outcome.reason).toHtmlEscaped(), 3,
                                    QColor(0, 0, 0), true);
    }
    // Without a package there is nothing to keep, so the box only shows the error and its reason.
    if (outcome.package.isEmpty()) {
        viewMessageBox(title, 0, QMessageBox::Critical, text, why);
        return;
    }
    // A verified package that was not installed goes unless the user keeps it somewhere.
    const QString ask = gol::font->formatHtml(
        gol::language->getStr(view_str::UPDATE_KEEP_PACKAGE_STR), 4, WARNING_COLOR, true);
    // Yes hands the package to the menu controller to keep. No, or closing the box, discards it.
    if (viewMessageBox(title, 1, QMessageBox::Critical, text,
                       why.isEmpty() ? ask : why + QStringLiteral("<br>") + ask)) {
        menu_ctrl->keepPackage(outcome.package, title);
    } else {
        VersionUpdate::discardPackage(outcome.package);
    }
}

void MainDlg::versionUpdateResultView(const UpdateOutcome &outcome)
{
    // Cleared first, so a Cancel that arrives late does nothing.
    cancel_download = nullptr;
    const QString title = gol::language->getStr(view_str::V_UPDATE_STR);
    // Any result other than 1, or no updater, is shown as a failure.
    if (outcome.result != 1 || version_update == nullptr) {
        viewUpdateFailure(title, outcome);
        return;
    }
    const QString start_failed = gol::font->formatHtml(
        gol::language->getStr(view_str::UPDATE_START_FAIL_STR), 4, FAIL_COLOR, true);
    // "Succeeded" only for a new version that has started and answered its self-check.
    if (!version_update->readyToStart()) {
        // A new version that cannot be started ends in this box, and the program keeps running.
        viewMessageBox(title, 0, QMessageBox::Critical, start_failed);
        return;
    }
    const InstallLocation old = version_update->installLocation();
    const QString paths =
        pathLines({{view_str::UPDATE_NEW_PROGRAM_STR, version_update->update_name},
                   {view_str::UPDATE_PROGRAM_AT_STR, old.program}}) +
        QStringLiteral("<br>") +
        gol::font->formatHtml(gol::language->getStr(view_str::UPDATE_OLD_FILES_STR), 3,
                              QColor(0, 0, 0), false);
    // The question is asked only when run_mode is above 0. Otherwise the && short-circuits and
    // delete_old is false.
    const bool delete_old =
        old.run_mode > 0 &&
        viewMessageBox(title, 1, QMessageBox::Question,
                       gol::font->formatHtml(gol::language->getStr(view_str::DEL_OLD_V_ASK_STR), 4,
                                             FAIL_COLOR, true),
                       paths);
    // The settings of this run go with the new version, which reads them from its folder.
    saveStartupSettings();
    // The settings file comes first, followed by the side files that ResultsCenter derives from
    // the same path.
    const QStringList carried = QStringList{startupSettingsPath()} +
                                ResultsCenter::defaultPaths(startupSettingsPath()).sideFiles();
    if (!version_update->setRunUpdate(carried)) {
        // The folder is read before the new version is discarded, so the message can still name
        // it.
        const QString folder = version_update->newVersionFolder();
        version_update->discardNewVersion();
        viewMessageBox(title, 0, QMessageBox::Critical, start_failed,
                       pathLines({{view_str::UPDATE_NEW_PROGRAM_STR, folder}}));
        return;
    }
    // The old version goes only once the new one runs.
    if (delete_old) {
        version_update->setDeleteSelf();
    }
    // Exits without saving again, because the settings were saved above.
    setExit(true);
}

void MainDlg::viewUpdateDlg(const QString &title, const QString &message)
{
    // One progress dialog at a time: a new one replaces (and closes) the previous one.
    setUpdateDlgClose();
    // The dialog deletes itself on close, and the QPointer then reads null, which the checks below
    // rely on.
    const QPointer<UpdateProgressDlg> dialog = new UpdateProgressDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    update_face = dialog;
    // Cancel does nothing unless a download has set cancel_download.
    connect(dialog, &UpdateProgressDlg::cancel_requested, this, [this] {
        if (cancel_download) {
            cancel_download();
        }
    });
    // Showing a modal window may deliver pending events, the end of a short download among
    // them, which closes the dialog again.
    dialog->showDlg(title);
    if (!dialog.isNull()) {
        dialog->updateProgressMegView(message);
    }
}

void MainDlg::setUpdateDlgView(const QString &title, const QString &message)
{
    emit update_progress_show(title, message);
}

void MainDlg::setUpdateDlgClose()
{
    // On the window's thread this runs at once, so the call in viewUpdateDlg closes the old dialog
    // before update_face is replaced. From other threads it is queued.
    QMetaObject::invokeMethod(this, [this] {
        if (!update_face.isNull()) {
            update_face->close();
            update_face = nullptr;
        }
    });
}

void MainDlg::setUpdateDlgProgressView(qint64 total, qint64 received)
{
    // Progress, title and message updates are dropped when no dialog is open.
    QMetaObject::invokeMethod(this, [this, total, received] {
        if (!update_face.isNull()) {
            update_face->setProgressView(total, received);
        }
    });
}

void MainDlg::setUpdatedDlgTitleView(const QString &title)
{
    QMetaObject::invokeMethod(this, [this, title] {
        if (!update_face.isNull()) {
            update_face->updateTitleView(title);
        }
    });
}

void MainDlg::setUpdatedDlgMegView(const QString &message)
{
    QMetaObject::invokeMethod(this, [this, message] {
        if (!update_face.isNull()) {
            update_face->updateProgressMegView(message);
        }
    });
}
