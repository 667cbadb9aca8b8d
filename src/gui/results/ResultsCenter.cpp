#include "ResultsCenter.h"

#include "AsyncResultStore.h"
#include "LimitsDialog.h"
#include "LimitsFile.h"
#include "LineUploader.h"
#include "ResultStore.h"
#include "ResultsWindow.h"
#include "SweepDialog.h"
#include "SweepFile.h"
#include "gol/gol.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "res/Font.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QThread>

namespace {

constexpr int kUploadRetryMs = 30000;

} // namespace

ResultsCenter::Paths ResultsCenter::defaultPaths(const QString &settings_path)
{
    return {ResultStore::defaultPath(), LimitsFile::pathBeside(settings_path),
            LineDbConfig::pathBeside(settings_path), SweepFile::pathBeside(settings_path)};
}

ResultsCenter::ResultsCenter(const Paths &paths, QWidget *window)
    : QObject(window), paths(paths), window(window)
{
    qRegisterMetaType<ResultRecord>();
    qRegisterMetaType<LineDbStatus>();
}

ResultsCenter::~ResultsCenter()
{
    // The history window reads the store, which goes with this object.
    delete results_window;
    if (upload_thread != nullptr) {
        upload_thread->quit();
        upload_thread->wait();
    }
}

void ResultsCenter::open()
{
    LimitsFile::load(paths.limits_file, test_limits);
    if (!paths.sweep_file.isEmpty()) {
        SweepFile::load(paths.sweep_file, sweep_settings);
    }
    line_config = LineDbConfig::load(paths.line_db_file);
    if (line_config && !line_config->isConfigured()) {
        line_config.reset();
    }
    if (line_config && upload_thread == nullptr) {
        startUpload();
    }
}

void ResultsCenter::startUpload()
{
    upload_thread = new QThread(this);
    upload_thread->setObjectName(QStringLiteral("resultsUpload"));
    uploader = new LineUploader(paths.database, *line_config);
    uploader->moveToThread(upload_thread);
    connect(upload_thread, &QThread::finished, uploader, &QObject::deleteLater);
    connect(uploader, &LineUploader::flushed, this, [this](int, const LineDbStatus &status) {
        line_status = status;
        emit lineStatusChanged(status);
    });
    upload_thread->start();
    QMetaObject::invokeMethod(
        uploader, [u = uploader] { u->start(kUploadRetryMs); }, Qt::QueuedConnection);
}

AsyncResultStore &ResultsCenter::store()
{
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
    store().append(record, lineConfigured());
}

void ResultsCenter::stored(const ResultRecord &record)
{
    emit recorded(record);
    if (uploader != nullptr) {
        QMetaObject::invokeMethod(uploader, &LineUploader::flush, Qt::QueuedConnection);
    }
    if (results_window != nullptr && results_window->isVisible()) {
        results_window->reload();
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

bool ResultsCenter::setLimits(const TestLimits &limits)
{
    test_limits = limits;
    return LimitsFile::save(paths.limits_file, test_limits);
}

bool ResultsCenter::saveLimitsToConfig(const QString &config_path) const
{
    return LimitsFile::appendToConfig(config_path, test_limits);
}

bool ResultsCenter::loadLimitsFromConfig(const QString &config_path)
{
    TestLimits loaded = test_limits;
    return LimitsFile::load(config_path, loaded) && (loaded == test_limits || setLimits(loaded));
}

void ResultsCenter::addMenu(QMenuBar *menubar)
{
    if (menu != nullptr) {
        menu->deleteLater(); // the menu bar was cleared for a rebuild
    }
    menu = menubar->addMenu(QString());
    history_action = menu->addAction(QString(), this, &ResultsCenter::openResultsWindow);
    limits_action = menu->addAction(QString(), this, &ResultsCenter::openLimitsDialog);
    sweep_action = menu->addAction(QString(), this, &ResultsCenter::openSweepDialog);
    reflashView();
}

void ResultsCenter::openResultsWindow()
{
    if (results_window == nullptr) {
        results_window = new ResultsWindow(store(), window);
    }
    results_window->reload();
    results_window->show();
    results_window->raise();
    results_window->activateWindow();
}

void ResultsCenter::openLimitsDialog()
{
    LimitsDialog dialog(test_limits, window);
    if (dialog.exec() == QDialog::Accepted) {
        setLimits(dialog.limits());
    }
}

bool ResultsCenter::setSweep(const SweepSettings &sweep)
{
    sweep_settings = sweep;
    return SweepFile::save(paths.sweep_file, sweep_settings);
}

void ResultsCenter::openSweepDialog()
{
    SweepDialog dialog(sweep_settings, window);
    if (dialog.exec() == QDialog::Accepted && !setSweep(dialog.settings()) &&
        gol::main_dlg != nullptr) {
        gol::main_dlg->statusUpdateView(gol::text(view_str::SWEEP_SAVE_FAIL_STR) +
                                            QStringLiteral(" ") + paths.sweep_file,
                                        FAIL_COLOR);
    }
}

void ResultsCenter::reflashView()
{
    if (menu != nullptr) {
        menu->setTitle(gol::text(view_str::RES_MENU_STR));
        history_action->setText(gol::text(view_str::RES_MENU_HISTORY_STR));
        limits_action->setText(gol::text(view_str::RES_MENU_LIMITS_STR));
        sweep_action->setText(gol::text(view_str::SWEEP_MENU_STR));
    }
    if (results_window != nullptr) {
        results_window->reflashView();
    }
}
