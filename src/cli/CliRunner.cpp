#include "CliRunner.h"

#include "BoardRunner.h"
#include "CliReport.h"
#include "ConfigEngineSettings.h"
#include "DemoBoards.h"
#include "RecordExporter.h"
#include "SimBackend.h"
#include "config/FaceConfig.h"
#include "usb_hid/HidDeviceList.h"
#include "usb_hid/HidapiBackend.h"

#include <QThread>

#include <algorithm>

CliRunner::CliRunner(const CliRequest &request, const CliTest &test,
                     const LanguageControl &language)
    : request_(request), test_(test),
      out_(request.json || !request.export_format.isEmpty() ? stderr : stdout), language_(language)
{}

CliRunner::~CliRunner()
{
    for (QThread *thread : threads_) {
        thread->quit();
        thread->wait();
    }
}

std::vector<QByteArray> CliRunner::chooseBoards()
{
    std::vector<QByteArray> paths;
    if (!request_.devices.isEmpty()) {
        const std::vector<HidDeviceInfo> present = backend_->enumerate(0, 0);
        for (const QString &device : request_.devices) {
            const QByteArray path = device.toUtf8();
            const bool found = std::any_of(present.begin(), present.end(),
                                           [&path](const auto &info) { return info.path == path; });
            if (!found) {
                out_.errorLine(QString("No HID device has the path '%1'.").arg(device));
                return {};
            }
            if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
                paths.push_back(path);
            }
        }
        return paths;
    }

    FaceConfig cfg;
    const int vid = cfg.getIntCfg(FACE_I_USB_VID).value_or(0);
    const int pid = cfg.getIntCfg(FACE_I_USB_PID).value_or(0);
    const QString filter = cfg.getStrCfg(FACE_S_USB_FILTER).value_or(QString());
    HidDeviceList list(backend_);
    list.setHidDeviceId(vid, pid, filter);
    const int count = list.findDevice();
    if (count == 0) {
        out_.errorLine(QString("No board found with vendor id %1, product id %2 and filter '%3'.")
                           .arg(vid, 4, 16, QChar('0'))
                           .arg(pid, 4, 16, QChar('0'))
                           .arg(filter));
        return {};
    }
    if (request_.all) {
        for (int i = 0; i < count; ++i) {
            paths.push_back(list.getIndexDevicePath(i));
        }
        return paths;
    }
    // As the window does: the device chosen last (USB_DEV) when it is there, else the first.
    const int saved = list.getNameDeviceIndex(cfg.getStrCfg(FACE_S_USB_DEV).value_or(QString()));
    paths.push_back(list.getIndexDevicePath(std::max(saved, 0)));
    return paths;
}

bool CliRunner::start()
{
    QString error;
    if (!results_.open(request_, error)) {
        out_.errorLine(error);
        return false;
    }
    std::shared_ptr<SimBackend> demo_backend;
    if (request_.demo) {
        demo_backend = DemoBoards::make(request_);
        backend_ = demo_backend;
    } else {
        backend_ = std::make_shared<HidapiBackend>();
    }
    const std::vector<QByteArray> paths = chooseBoards();
    if (paths.empty()) {
        return false;
    }

    EngineSettings settings = ConfigEngineSettings::fromConfig(FaceConfig());
    settings.sweep_channels = test_.sweep_channels;
    settings.sweep_dwell_ms = test_.sweep_dwell_ms;
    reports_.resize(paths.size());
    running_ = paths.size();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        BoardRunner::Job job;
        job.backend = backend_;
        job.path = paths[i];
        job.settings = settings;
        job.test = test_;
        job.repeat = request_.repeat;
        job.verbose = request_.verbose;
        if (paths.size() > 1) {
            job.prefix = QString("[%1] ").arg(QString::fromUtf8(paths[i]));
        }
        reports_[i].device_path = QString::fromUtf8(paths[i]);

        auto *thread = new QThread(this);
        thread->setObjectName(QString("board-%1").arg(i + 1));
        auto *runner = new BoardRunner(std::move(job), out_, language_);
        runner->moveToThread(thread);
        connect(thread, &QThread::started, runner, &BoardRunner::begin);
        connect(thread, &QThread::finished, runner, &QObject::deleteLater);
        connect(runner, &BoardRunner::finished, this,
                [this, i](const BoardReport &report) { onBoardFinished(i, report); });
        runners_.push_back(runner);
        threads_.push_back(thread);
    }
    for (QThread *thread : threads_) {
        thread->start();
    }
    if (demo_backend) {
        DemoBoards::scheduleUnplugs(demo_backend, request_, this);
    }
    return true;
}

void CliRunner::interrupt()
{
    if (interrupted_) {
        return;
    }
    interrupted_ = true;
    out_.errorLine("Interrupted: stopping the runs (Ctrl+C again ends at once).");
    for (std::size_t i = 0; i < runners_.size(); ++i) {
        if (runners_[i]) {
            QMetaObject::invokeMethod(runners_[i], &BoardRunner::interrupt, Qt::QueuedConnection);
        }
    }
}

void CliRunner::onBoardFinished(std::size_t index, const BoardReport &report)
{
    reports_[index] = report;
    // The runner is deleted when its thread ends.
    runners_[index] = nullptr;
    threads_[index]->quit();
    if (--running_ == 0) {
        printSummary();
        emit done(exitCode());
    }
}

void CliRunner::printSummary()
{
    QString error;
    const QVector<ResultRecord> records = results_.record(reports_, error);
    if (!error.isEmpty()) {
        results_lost_ = true;
        out_.errorLine(error);
    }
    if (request_.export_format == "csv") {
        out_.resultText(QString::fromUtf8(RecordExporter::toCsv(records)));
        return;
    }
    if (request_.export_format == "json") {
        out_.resultText(QString::fromUtf8(RecordExporter::toJson(records)));
        return;
    }
    const CliReport::Verdicts verdicts =
        results_.hasLimits() ? CliResults::verdicts(records) : CliReport::Verdicts();
    if (request_.json) {
        out_.resultText(QString::fromUtf8(CliReport::toJson(reports_, verdicts)));
        return;
    }
    for (const BoardReport &report : reports_) {
        out_.resultText(CliReport::toLine(report, verdicts));
        if (!test_.sweep_channels.isEmpty()) {
            for (const RunResult &run : report.runs) {
                out_.resultText(CliReport::channelLine(run, verdicts));
            }
        }
    }
}

int CliRunner::exitCode() const
{
    const bool all_completed =
        std::all_of(reports_.begin(), reports_.end(), [](const BoardReport &report) {
            return report.outcome() == RunResult::Outcome::Completed;
        });
    return all_completed && !interrupted_ && !results_lost_ ? CLI_EXIT_COMPLETED
                                                            : CLI_EXIT_RUN_FAILED;
}
