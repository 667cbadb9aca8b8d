#include "ResultsCenter.h"

#include "LimitsDialog.h"
#include "LimitsFile.h"
#include "LineUploader.h"
#include "ResultRecorder.h"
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
    : QObject(window), paths(paths), window(window),
      results_store(std::make_unique<ResultStore>(paths.database))
{
    qRegisterMetaType<ResultRecord>();
}

ResultsCenter::~ResultsCenter()
{
    if (upload_thread != nullptr) {
        upload_thread->quit();
        upload_thread->wait();
    }
    delete results_window;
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
}

bool ResultsCenter::ensureStore()
{
    if (store_open) {
        return true;
    }
    store_open = results_store->open();
    if (store_open && line_config && upload_thread == nullptr) {
        upload_thread = new QThread(this);
        upload_thread->setObjectName(QStringLiteral("resultsUpload"));
        uploader = new LineUploader(paths.database, *line_config);
        uploader->moveToThread(upload_thread);
        connect(upload_thread, &QThread::finished, uploader, &QObject::deleteLater);
        upload_thread->start();
        QMetaObject::invokeMethod(
            uploader, [u = uploader] { u->start(kUploadRetryMs); }, Qt::QueuedConnection);
    }
    return store_open;
}

ResultStore *ResultsCenter::store()
{
    return ensureStore() ? results_store.get() : nullptr;
}

std::optional<ResultRecord> ResultsCenter::recordRun(const RunResult &run)
{
    if (!ensureStore()) {
        return std::nullopt;
    }
    const auto record =
        ResultRecorder(*results_store, line_config.has_value()).record(run, test_limits);
    if (!record) {
        return std::nullopt;
    }
    emit recorded(*record);
    if (uploader != nullptr) {
        QMetaObject::invokeMethod(uploader, &LineUploader::flush, Qt::QueuedConnection);
    }
    if (results_window != nullptr && results_window->isVisible()) {
        results_window->reload();
    }
    return record;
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
    if (!ensureStore()) {
        return;
    }
    if (results_window == nullptr) {
        results_window = new ResultsWindow(*results_store, window);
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
