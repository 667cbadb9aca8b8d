/*
 * Drives one command-line invocation from start to exit code. start opens the results and the
 * upload, then picks the backend: simulated for --demo, hidapi otherwise. It chooses the boards
 * and starts one BoardRunner per board on a thread of its own. Each runner's recorded and finished
 * signals come back here: they fill that board's BoardReport, stream export rows and flush the
 * upload after each stored record. When the last board finishes, the summary is printed and done
 * is emitted, after the upload's bounded last flush when an upload is configured.
 */
#include "CliRunner.h"

#include "BoardRunner.h"
#include "CliReport.h"
#include "ConfigEngineSettings.h"
#include "DemoBoards.h"
#include "OutputPipe.h"
#include "RecordExporter.h"
#include "SimBackend.h"
#include "config/FaceConfig.h"
#include "usb_hid/HidDeviceList.h"
#include "usb_hid/HidapiBackend.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// How long the last flush may send to the line database before the program ends.
constexpr int kLastFlushMs = 10000;
// How often standard output's reader is looked for.
constexpr int kOutputWatchMs = 250;

// Any name other than "csv", an empty one included, maps to Json, so each use here first checks
// that export_format is not empty.
RecordExporter::Format exportFormat(const QString &name)
{
    return name == "csv" ? RecordExporter::Format::Csv : RecordExporter::Format::Json;
}

} // namespace

// With --json or --export, the console output is built on stderr instead of stdout. upload_(out_)
// relies on out_ being declared before upload_ in the class, so out_ is constructed first.
CliRunner::CliRunner(const CliRequest &request, const CliTest &test,
                     const LanguageControl &language)
    : request_(request), test_(test),
      out_(request.json || !request.export_format.isEmpty() ? stderr : stdout), language_(language),
      upload_(out_), output_watch_(new QTimer(this))
{
    connect(output_watch_, &QTimer::timeout, this, [this] {
        if (OutputPipe::readerGone()) {
            out_.standardOutputClosed();
        }
    });
    // stop is queued rather than called, so it always runs on this object's thread, whichever
    // thread reports the closed output.
    out_.onStandardOutputClosed([this] {
        QMetaObject::invokeMethod(
            this,
            [this] { stop("Standard output is closed: stopping the runs; the log goes on here."); },
            Qt::QueuedConnection);
    });
}

CliRunner::~CliRunner()
{
    for (QThread *thread : threads_) {
        thread->quit();
        thread->wait();
    }
}

// With --device, every given path must be among the enumerated devices, and one unknown path makes
// the whole result empty. Repeats are dropped and the first order is kept: --device a --device b
// --device a gives [a, b]. Without --device, the ids and filter in the settings store choose.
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
        // An empty list makes start return false.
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
    // A negative index from the saved name, such as -1, becomes 0, the first board found.
    paths.push_back(list.getIndexDevicePath(std::max(saved, 0)));
    return paths;
}

bool CliRunner::start()
{
    QString error;
    // Results are opened before the upload. Either failure ends start before any backend or thread
    // exists.
    if (!results_.open(request_, error) || !upload_.open(request_, error)) {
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
    if (request_.serial && paths.size() > 1) {
        // One serial number on several boards would make them one board in the records.
        out_.errorLine(
            QString("--serial names one board; %1 boards were chosen.").arg(paths.size()));
        return false;
    }
    // The upload starts before any runner exists, so it is running before the first record can be
    // committed.
    if (upload_.configured()) {
        upload_.start(results_.storePath());
    }
    if (!request_.export_format.isEmpty()) {
        // The export head is written before the threads start, so every row streamed by onRecorded
        // follows it.
        out_.resultBytes(RecordExporter::head(exportFormat(request_.export_format)));
    }

    // The engine settings come from the store CliSettings::apply filled. The sweep fields are not
    // in the store, so they are copied from test_.
    EngineSettings settings = ConfigEngineSettings::fromConfig(FaceConfig());
    settings.sweep_channels = test_.sweep_channels;
    settings.sweep_dwell_ms = test_.sweep_dwell_ms;
    // reports_ is sized up front and indexed by board number. Each lambda captures its i, so a
    // board's signals always reach its own report. running_ counts down in onBoardFinished.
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
        job.store_path = results_.storePath();
        job.limits = results_.limits();
        job.station = results_.station();
        job.queue_upload = upload_.configured();
        reports_[i].device_path = QString::fromUtf8(paths[i]);

        // The thread is parented to this object. The runner has no parent, as moveToThread
        // requires, and is deleted by deleteLater once its thread finishes.
        auto *thread = new QThread(this);
        thread->setObjectName(QString("board-%1").arg(i + 1));
        auto *runner = new BoardRunner(std::move(job), out_, language_);
        runner->moveToThread(thread);
        connect(thread, &QThread::started, runner, &BoardRunner::begin);
        connect(thread, &QThread::finished, runner, &QObject::deleteLater);
        connect(
            runner, &BoardRunner::recorded, this,
            [this, i](const ResultRecord &record, bool stored) { onRecorded(i, record, stored); });
        connect(runner, &BoardRunner::finished, this, [this, i] { onBoardFinished(i); });
        runners_.push_back(runner);
        threads_.push_back(thread);
    }
    // Threads start only after every entry of runners_ and threads_ exists, so index i is valid in
    // onBoardFinished even for a board that finishes at once.
    for (QThread *thread : threads_) {
        thread->start();
    }
    if (demo_backend) {
        DemoBoards::scheduleUnplugs(demo_backend, request_, this);
    }
    output_watch_->start(kOutputWatchMs);
    return true;
}

void CliRunner::interrupt()
{
    stop("Interrupted: stopping the runs (Ctrl+C again ends at once).");
}

void CliRunner::stop(const QString &why)
{
    // Only the first call acts: a later Ctrl+C or a closed output does not send the interrupt
    // again.
    if (interrupted_) {
        return;
    }
    interrupted_ = true;
    out_.errorLine(why);
    for (BoardRunner *runner : runners_) {
        // A null entry is a board that has already finished and whose runner is being deleted.
        if (runner) {
            QMetaObject::invokeMethod(runner, &BoardRunner::interrupt, Qt::QueuedConnection);
        }
    }
}

bool CliRunner::listsRuns() const
{
    return request_.json || (request_.export_format.isEmpty() && !test_.sweep_channels.isEmpty());
}

void CliRunner::onRecorded(std::size_t index, const ResultRecord &record, bool stored)
{
    reports_[index].add(record, stored, listsRuns());
    // A single refused record is enough to make the exit status CLI_EXIT_RUN_FAILED.
    results_lost_ = results_lost_ || !stored;
    if (!request_.export_format.isEmpty()) {
        out_.resultBytes(
            RecordExporter::row(exportFormat(request_.export_format), record, exported_ == 0));
        ++exported_;
    }
    if (stored && upload_.configured()) {
        upload_.flush();
    }
}

void CliRunner::onBoardFinished(std::size_t index)
{
    // The runner is deleted when its thread ends.
    runners_[index] = nullptr;
    threads_[index]->quit();
    // Returns until the last board: with three boards, only the third call brings running_ to 0.
    if (--running_ != 0) {
        return;
    }
    output_watch_->stop();
    printSummary();
    if (!upload_.configured()) {
        emit done(exitCode());
        return;
    }
    // done waits for the upload's finished signal, and finish bounds that last flush to
    // kLastFlushMs (10 s).
    connect(&upload_, &CliUpload::finished, this, [this] { emit done(exitCode()); });
    upload_.finish(kLastFlushMs);
}

ResultRecord CliRunner::recordOf(const BoardReport &report, const QString &record_id) const
{
    // A record the database refused is kept in the report and preferred. Otherwise it is read back
    // from the database, and a default record stands in when it is not there.
    const auto unstored = report.unstored.constFind(record_id);
    if (unstored != report.unstored.constEnd()) {
        return *unstored;
    }
    return results_.stored(record_id).value_or(ResultRecord());
}

void CliRunner::printSummary()
{
    if (!request_.export_format.isEmpty()) {
        // With --export, the summary is only the export's closing part.
        out_.resultBytes(RecordExporter::tail(exportFormat(request_.export_format)));
        return;
    }
    if (request_.json) {
        printJson();
        return;
    }
    for (const BoardReport &report : reports_) {
        out_.resultText(CliReport::toLine(report, results_.hasLimits()));
        // In a sweep, each board's line is followed by one line per record, in the order the
        // records came.
        if (!test_.sweep_channels.isEmpty()) {
            for (const QString &id : report.record_ids) {
                out_.resultText(CliReport::channelLine(recordOf(report, id), results_.hasLimits()));
            }
        }
    }
}

void CliRunner::printJson()
{
    // The array is written one line at a time. Commas go between runs and between board objects:
    // with two boards, the first closes with "]}," and the last with "]}".
    out_.resultText("[");
    for (std::size_t b = 0; b < reports_.size(); ++b) {
        const BoardReport &report = reports_[b];
        out_.resultText(CliReport::jsonBoardHead(report));
        for (int r = 0; r < report.record_ids.size(); ++r) {
            const bool more = r + 1 < report.record_ids.size();
            out_.resultText(CliReport::jsonRun(recordOf(report, report.record_ids[r])) +
                            (more ? "," : ""));
        }
        out_.resultText(b + 1 < reports_.size() ? "]}," : "]}");
    }
    out_.resultText("]");
}

int CliRunner::exitCode() const
{
    // A failed, stopped or unstored run outranks a verdict fail. All runs completed with one
    // verdict fail and one refused record gives 1, not 3.
    const bool all_completed =
        std::all_of(reports_.begin(), reports_.end(), [](const BoardReport &report) {
            return report.outcome() == RunResult::Outcome::Completed;
        });
    if (!all_completed || interrupted_ || results_lost_) {
        return CLI_EXIT_RUN_FAILED;
    }
    const bool verdict_failed = std::any_of(reports_.begin(), reports_.end(),
                                            [](const BoardReport &r) { return r.verdict_failed; });
    return verdict_failed ? CLI_EXIT_VERDICT_FAIL : CLI_EXIT_COMPLETED;
}
