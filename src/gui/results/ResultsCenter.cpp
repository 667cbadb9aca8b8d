/*
 * Loads the side files at open(), keeps the unusable ones in file_problems and reports them once
 * the event loop runs, and starts the line upload thread when a line database is configured. A
 * finished run is judged against the limits, stamped with the station context and a serial number,
 * and appended to the store, which store() creates on first use. A committed record comes back
 * through stored(), which emits recorded(), asks the uploader to flush on its own thread and
 * passes the record to the history window. The dialogs and profiles change the limits, sweep and
 * station context in memory first and then write their files.
 */
#include "ResultsCenter.h"

#include "AsyncResultStore.h"
#include "LimitsDialog.h"
#include "LimitsFile.h"
#include "LimitsText.h"
#include "LineUploader.h"
#include "ProfileDialog.h"
#include "ProfileFolder.h"
#include "ResultStore.h"
#include "ResultsWindow.h"
#include "StationDialog.h"
#include "StationFile.h"
#include "SweepDialog.h"
#include "SweepFile.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "main_face/MenuCtrl.h"
#include "res/Font.h"
#include "rf_test/RfTestDlg.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

namespace {

// Handed to LineUploader::start() when the upload thread begins: 30000 ms, that is 30 seconds.
constexpr int kUploadRetryMs = 30000;

} // namespace

ResultsCenter::Paths ResultsCenter::defaultPaths(const QString &settings_path)
{
    // Paths is filled by position, so this list must follow the order of its fields: database,
    // limits, line database, sweep, station, log panes.
    return {ResultStore::defaultPath(),
            LimitsFile::pathBeside(settings_path),
            LineDbConfig::pathBeside(settings_path),
            SweepFile::pathBeside(settings_path),
            StationFile::pathBeside(settings_path),
            LogPaneFile::pathBeside(settings_path)};
}

ResultsCenter::ResultsCenter(const Paths &paths, QWidget *window)
    : QObject(window), paths(paths), window(window)
{
    // Registered so that these types can travel through the queued connections with the store and
    // the upload thread.
    qRegisterMetaType<ResultRecord>();
    qRegisterMetaType<LineDbStatus>();
}

ResultsCenter::~ResultsCenter()
{
    // The history window reads the store, which goes with this object.
    delete results_window;
    // The thread's finished() signal deletes the uploader on that thread; waiting here makes sure
    // it has stopped before the QThread, a child of this object, is destroyed with it.
    if (upload_thread != nullptr) {
        upload_thread->quit();
        upload_thread->wait();
    }
}

void ResultsCenter::open()
{
    // Cleared so that a second open() reports only the problems found this time.
    file_problems.clear();
    // A missing file is normal: that feature is simply not set up.
    const auto note = [this](const FileProblem &problem) {
        if (problem.reason_key != view_str::FILE_MISSING_STR) {
            file_problems.append(problem);
        }
    };
    FileProblem problem;
    // The limits file is always read; the other files are read only when a path was given for
    // them.
    if (!LimitsFile::load(paths.limits_file, test_limits, &problem)) {
        note(problem);
    }
    if (!paths.sweep_file.isEmpty() &&
        !SweepFile::load(paths.sweep_file, sweep_settings, &problem)) {
        note(problem);
    }
    if (!paths.station_file.isEmpty() &&
        !StationFile::load(paths.station_file, station_context, &problem)) {
        note(problem);
    }
    if (!paths.log_pane_file.isEmpty() &&
        !LogPaneFile::load(paths.log_pane_file, log_pane_entries, &problem)) {
        note(problem);
    }
    // An empty result means the file could not be used, and problem says why.
    line_config = LineDbConfig::load(paths.line_db_file, &problem);
    if (!line_config) {
        note(problem);
    }
    // A file that loads but is not configured counts as no line database, and no problem is noted
    // for it.
    if (line_config && !line_config->isConfigured()) {
        line_config.reset();
    }
    // The null check keeps a second open() from starting a second upload thread.
    if (line_config && upload_thread == nullptr) {
        startUpload();
    }
    if (!file_problems.isEmpty()) {
        // Deferred with a zero timeout, so the message box is shown from the event loop and not
        // from inside open().
        QTimer::singleShot(0, this, &ResultsCenter::reportFileProblems);
    }
    // Listeners learn the serial state under the wait_for_serial setting just loaded.
    announceSerial();
}

void ResultsCenter::announceSerial()
{
    emit serialPending(serials.pending());
    // True only when the station waits for serials and none is pending: with wait_for_serial on,
    // it is true before a scan and false after scanSerial("X").
    emit holdAutoTests(station_context.wait_for_serial && serials.pending().isEmpty());
}

void ResultsCenter::scanSerial(const QString &serial)
{
    serials.scanned(serial);
    announceSerial();
}

bool ResultsCenter::setStation(const StationContext &context, QString *error)
{
    // The new context is in use and announced before its file is written, so a failed save still
    // leaves it in effect for this session.
    station_context = context;
    announceSerial();
    return StationFile::save(paths.station_file, station_context, error);
}

void ResultsCenter::openStationDialog()
{
    StationDialog dialog(station_context, window);
    QString error;
    // setStation runs only for an accepted dialog, and the failure is shown only when the file was
    // not written.
    if (dialog.exec() == QDialog::Accepted && !setStation(dialog.context(), &error)) {
        showSaveFailure(view_str::STATION_SAVE_FAIL_STR, paths.station_file, error);
    }
}

void ResultsCenter::openProfileDialog()
{
    const ProfileFolder folder(ProfileFolder::pathBeside(paths.station_file));
    ProfileDialog dialog(ProfileFolder::pathBeside(paths.station_file), folder.names(),
                         station_context.profile, window);
    // An empty choice means nothing was picked, and nothing is applied.
    if (dialog.exec() == QDialog::Accepted && !dialog.chosen().isEmpty()) {
        applyProfile(dialog.chosen());
    }
}

bool ResultsCenter::applyProfile(const QString &name)
{
    MainDlg *main = gol::main_dlg;
    // Writes to the status bar only when the main dialog exists, and always returns false, so
    // "return fail(...)" gives the result.
    const auto fail = [main](const QString &why) {
        if (main != nullptr) {
            main->statusUpdateView(
                gol::text(view_str::PROFILE_FAIL_STR) + QStringLiteral(" ") + why, FAIL_COLOR);
        }
        return false;
    };
    // A test in progress blocks the profile, and nothing is changed.
    if (main != nullptr && main->rf_test_face != nullptr && !main->rf_test_face->checkAllowOpen()) {
        return fail(gol::text(view_str::BUSY_NO_ALLOW_STR));
    }
    const QString path =
        ProfileFolder(ProfileFolder::pathBeside(paths.station_file)).filePath(name);
    // The limits are checked first: a profile is taken whole or not at all.
    TestLimits limits;
    FileProblem problem;
    // The limits are read into a local object, so test_limits stays as it was when the profile's
    // file cannot be used. An empty path is reported by the profile's name.
    if (path.isEmpty() || !LimitsFile::loadFromConfig(path, limits, &problem)) {
        return fail(path.isEmpty() ? name : problem.text(*gol::language));
    }
    // As opening a configuration file: what can be mended is, a file without a setting is
    // no profile.
    const ConfigReadReport report = gol::face_cfg->readConfig(path, LimitsText::keys());
    // The first problem's text is shown when there is one, else just the path.
    if (!report.read || report.settings == 0) {
        return fail(report.first_problem ? report.first_problem.text(*gol::language) : path);
    }
    StationContext context = station_context;
    context.profile = name;
    QString error;
    // A file that was not written reaches only the status bar, and the result stays true. When the
    // limits file fails, setStation is not called, so the profile name is not stored.
    if (!setLimits(limits, &error) || !setStation(context, &error)) {
        showSaveFailure(view_str::PROFILE_FAIL_STR, path, error);
    }
    if (main != nullptr) {
        if (main->menu_ctrl != nullptr) {
            main->menu_ctrl->resetFaceView(true);
        }
        main->statusUpdateView(gol::text(view_str::PROFILE_APPLIED_STR).arg(name), SUCCESS_COLOR);
    }
    return true;
}

void ResultsCenter::showSaveFailure(const char *text_key, const QString &path, const QString &error)
{
    if (gol::main_dlg != nullptr) {
        // Shown as "<text> <path> (<error>)" in the failure colour.
        gol::main_dlg->statusUpdateView(gol::text(text_key) + QStringLiteral(" ") + path +
                                            QStringLiteral(" (") + error + QLatin1Char(')'),
                                        FAIL_COLOR);
    }
}

void ResultsCenter::reportFileProblems()
{
    // The list is kept either way, for fileProblems().
    if (gol::main_dlg == nullptr || file_problems.isEmpty()) {
        return;
    }
    QStringList lines;
    for (const FileProblem &problem : file_problems) {
        // Escaped because the lines are joined with <br> into HTML.
        lines << problem.text(*gol::language).toHtmlEscaped();
    }
    gol::main_dlg->viewMessageBox(
        gol::text(view_str::CFG_FILE_STR), 0, QMessageBox::Warning,
        gol::font->formatHtml(gol::text(view_str::RES_FILES_NOT_USED_STR), 4, WARNING_COLOR, true),
        lines.join(QStringLiteral("<br>")));
}

void ResultsCenter::startUpload()
{
    // The thread is a child of this object; the uploader gets no parent, which moveToThread needs.
    upload_thread = new QThread(this);
    upload_thread->setObjectName(QStringLiteral("resultsUpload"));
    uploader = new LineUploader(paths.database, *line_config);
    uploader->moveToThread(upload_thread);
    connect(upload_thread, &QThread::finished, uploader, &QObject::deleteLater);
    // flushed() is emitted on the upload thread; with this object as context the lambda runs on
    // the GUI thread, so line_status is only written there.
    connect(uploader, &LineUploader::flushed, this, [this](int, const LineDbStatus &status) {
        line_status = status;
        emit lineStatusChanged(status);
    });
    upload_thread->start();
    // Queued, so start() runs on the upload thread once its event loop is going.
    QMetaObject::invokeMethod(
        uploader, [u = uploader] { u->start(kUploadRetryMs); }, Qt::QueuedConnection);
}

AsyncResultStore &ResultsCenter::store()
{
    // Created on the first call, and connected before open() so the slots are in place before the
    // store starts working.
    if (results_store == nullptr) {
        results_store = new AsyncResultStore(paths.database, this);
        connect(results_store, &AsyncResultStore::appended, this, &ResultsCenter::stored);
        connect(results_store, &AsyncResultStore::appendFailed, this, &ResultsCenter::refused);
        results_store->open();
    }
    return *results_store;
}

void ResultsCenter::recordRun(const RunResult &run)
{
    ResultRecord record;
    record.run = run;
    record.verdict = test_limits.judge(run);
    StationContext context = station_context;
    const QString pending = serials.pending();
    // forRecord may use up the pending serial; comparing with the value from before announces only
    // a real change.
    context.serial = serials.forRecord(run.mac);
    context.stamp(record, test_limits);
    if (pending != serials.pending()) {
        announceSerial();
    }
    store().append(record, lineConfigured());
}

void ResultsCenter::stored(const ResultRecord &record)
{
    emit recorded(record);
    if (uploader != nullptr) {
        // Queued onto the uploader's thread after each commit, so the new record is sent without
        // waiting for the retry.
        QMetaObject::invokeMethod(uploader, &LineUploader::flush, Qt::QueuedConnection);
    }
    // A QPointer, null once the window is gone.
    if (results_window != nullptr) {
        results_window->recordStored(record);
    }
}

void ResultsCenter::refused(const ResultRecord &record, const QString &error)
{
    emit recordFailed(record, error);
    if (gol::main_dlg != nullptr) {
        gol::main_dlg->statusUpdateView(
            gol::text(view_str::RES_STORE_FAIL_STR) + QStringLiteral(" ") + error, FAIL_COLOR);
    }
}

bool ResultsCenter::setLimits(const TestLimits &limits, QString *error)
{
    // Taken in memory before the file is written, so a false result still leaves the new limits in
    // use.
    test_limits = limits;
    return LimitsFile::save(paths.limits_file, test_limits, error);
}

QByteArray ResultsCenter::limitsConfigLines() const
{
    return LimitsFile::configLines(test_limits);
}

bool ResultsCenter::loadLimitsFromConfig(const QString &config_path, FileProblem *problem)
{
    // The current limits are the base that the configuration's limits are read into.
    TestLimits loaded = test_limits;
    if (!LimitsFile::loadFromConfig(config_path, loaded, problem)) {
        return false;
    }
    const TestLimits before = test_limits;
    QString error;
    // Limits equal to those in use do not write the file again.
    if (loaded == test_limits || setLimits(loaded, &error)) {
        return true;
    }
    // Not kept for the next start: not taken now either.
    test_limits = before;
    if (problem != nullptr) {
        *problem = FileProblem{paths.limits_file, 0, view_str::FILE_WRITE_FAIL_STR, error};
    }
    return false;
}

void ResultsCenter::addMenu(QMenuBar *menubar)
{
    if (menu != nullptr) {
        menu->deleteLater(); // the menu bar was cleared for a rebuild
    }
    // The titles start empty; reflashView() fills them in the current language.
    menu = menubar->addMenu(QString());
    history_action = menu->addAction(QString(), this, &ResultsCenter::openResultsWindow);
    limits_action = menu->addAction(QString(), this, &ResultsCenter::openLimitsDialog);
    sweep_action = menu->addAction(QString(), this, &ResultsCenter::openSweepDialog);
    station_action = menu->addAction(QString(), this, &ResultsCenter::openStationDialog);
    profile_action = menu->addAction(QString(), this, &ResultsCenter::openProfileDialog);
    reflashView();
}

void ResultsCenter::openResultsWindow()
{
    // Created once and kept while it exists; the line database is only handed over at creation.
    if (results_window == nullptr) {
        results_window = new ResultsWindow(store(), window);
        if (line_config) {
            results_window->setLineDatabase(*line_config);
        }
    } else {
        results_window->reload(); // other programs may have stored records meanwhile
    }
    results_window->show();
    results_window->raise();
    results_window->activateWindow();
}

void ResultsCenter::openLimitsDialog()
{
    // The file may have been edited since the start: it is read again, and the dialog shows
    // the limits it holds or why it cannot be used.
    FileProblem problem;
    // A missing file is not a problem for the dialog: it then opens with the limits in use.
    if (!LimitsFile::load(paths.limits_file, test_limits, &problem) &&
        problem.reason_key == view_str::FILE_MISSING_STR) {
        problem = FileProblem();
    }
    LimitsDialog dialog(test_limits, window);
    if (problem) {
        dialog.showProblem(problem.text(*gol::language));
    }
    QString error;
    // Written only for an accepted dialog; the failure box needs the main dialog.
    if (dialog.exec() == QDialog::Accepted && !setLimits(dialog.limits(), &error) &&
        gol::main_dlg != nullptr) {
        gol::main_dlg->viewMessageBox(
            gol::text(view_str::RES_LIMITS_TITLE_STR), 0, QMessageBox::Critical,
            gol::font->formatHtml(gol::text(view_str::RES_LIMITS_SAVE_FAIL_STR), 4, FAIL_COLOR,
                                  true),
            paths.limits_file.toHtmlEscaped() + QStringLiteral("<br>") + error.toHtmlEscaped());
    }
}

bool ResultsCenter::setSweep(const SweepSettings &sweep, QString *error)
{
    // Same order as setLimits: taken in memory first, then written.
    sweep_settings = sweep;
    return SweepFile::save(paths.sweep_file, sweep_settings, error);
}

void ResultsCenter::openSweepDialog()
{
    SweepDialog dialog(sweep_settings, window);
    QString error;
    if (dialog.exec() == QDialog::Accepted && !setSweep(dialog.settings(), &error)) {
        showSaveFailure(view_str::SWEEP_SAVE_FAIL_STR, paths.sweep_file, error);
    }
}

void ResultsCenter::reflashView()
{
    // Null before addMenu(), and again once the menu has been deleted.
    if (menu != nullptr) {
        menu->setTitle(gol::text(view_str::RES_MENU_STR));
        history_action->setText(gol::text(view_str::RES_MENU_HISTORY_STR));
        limits_action->setText(gol::text(view_str::RES_MENU_LIMITS_STR));
        sweep_action->setText(gol::text(view_str::SWEEP_MENU_STR));
        station_action->setText(gol::text(view_str::STATION_MENU_STR));
        profile_action->setText(gol::text(view_str::PROFILE_MENU_STR));
    }
    if (results_window != nullptr) {
        results_window->reflashView();
    }
}
