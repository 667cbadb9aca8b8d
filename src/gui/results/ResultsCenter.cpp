#include "ResultsCenter.h"

#include "LimitsDialog.h"
#include "LimitsFile.h"
#include "LineDbConfig.h"
#include "LineUploader.h"
#include "ResultRecorder.h"
#include "ResultStore.h"
#include "ResultsWindow.h"
#include "gol/gol.h"
#include "language/view_str.h"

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
            LineDbConfig::pathBeside(settings_path)};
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

bool ResultsCenter::open()
{
    LimitsFile::load(paths.limits_file, test_limits);
    store_open = results_store->open();
    const auto line = LineDbConfig::load(paths.line_db_file);
    upload = store_open && line && line->isConfigured();
    if (upload && upload_thread == nullptr) {
        upload_thread = new QThread(this);
        upload_thread->setObjectName(QStringLiteral("resultsUpload"));
        uploader = new LineUploader(paths.database, *line);
        uploader->moveToThread(upload_thread);
        connect(upload_thread, &QThread::finished, uploader, &QObject::deleteLater);
        upload_thread->start();
        QMetaObject::invokeMethod(
            uploader, [u = uploader] { u->start(kUploadRetryMs); }, Qt::QueuedConnection);
    }
    return store_open;
}

std::optional<ResultRecord> ResultsCenter::recordRun(const RunResult &run)
{
    if (!store_open) {
        return std::nullopt;
    }
    const auto record = ResultRecorder(*results_store, upload).record(run, test_limits);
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
    menu = menubar->addMenu(QString());
    history_action = menu->addAction(QString(), this, &ResultsCenter::openResultsWindow);
    limits_action = menu->addAction(QString(), this, &ResultsCenter::openLimitsDialog);
    reflashView();
}

void ResultsCenter::openResultsWindow()
{
    if (!store_open) {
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

void ResultsCenter::reflashView()
{
    if (menu != nullptr) {
        menu->setTitle(gol::text(view_str::RES_MENU_STR));
        history_action->setText(gol::text(view_str::RES_MENU_HISTORY_STR));
        limits_action->setText(gol::text(view_str::RES_MENU_LIMITS_STR));
    }
    if (results_window != nullptr) {
        results_window->reflashView();
    }
}
