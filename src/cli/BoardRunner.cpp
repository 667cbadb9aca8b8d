#include "BoardRunner.h"

#include "BoardIdler.h"
#include "ConsoleOutput.h"
#include "LogEntryText.h"
#include "ResultRecorder.h"
#include "ResultStore.h"
#include "RfEngine.h"
#include "device_access/PermissionMessage.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "usb_hid/HidDeviceControl.h"

#include "RfToolVersion.h"

#include <QTimer>
#include <QUuid>

BoardRunner::BoardRunner(Job job, ConsoleOutput &out, const LanguageControl &language)
    : job_(std::move(job)), out_(out), language_(language), run_timer_(new QTimer(this))
{
    run_timer_->setSingleShot(true);
    connect(run_timer_, &QTimer::timeout, this, &BoardRunner::stopRun);
}

BoardRunner::~BoardRunner() = default;

void BoardRunner::begin()
{
    // The database was checked on the main thread; this connection belongs to this thread.
    store_ = std::make_unique<ResultStore>(job_.store_path);
    if (!store_->open()) {
        out_.errorLine(job_.prefix + QStringLiteral("Cannot open the results database '%1': %2")
                                         .arg(job_.store_path, store_->lastError()));
    }
    recorder_ =
        std::make_unique<ResultRecorder>(*store_, job_.limits, job_.station, job_.queue_upload);
    engine_ = std::make_unique<RfEngine>(job_.backend);
    // Log lines are printed on the thread that logs, so they appear as they happen and in
    // the order the engine made them.
    connect(engine_.get(), &RfEngine::testLogged, this, &BoardRunner::printTest,
            Qt::DirectConnection);
    connect(engine_.get(), &RfEngine::commLogged, this, &BoardRunner::printComm,
            Qt::DirectConnection);
    // Queued even when the engine ends a run on this thread (inside stop()), so the next
    // run never starts from within the engine's own call.
    connect(engine_.get(), &RfEngine::runEnded, this, &BoardRunner::onRunEnded,
            Qt::QueuedConnection);
    // A record for every run, and for every channel of a sweep; it comes before its run's end.
    connect(engine_.get(), &RfEngine::resultReady, this, &BoardRunner::onResult,
            Qt::QueuedConnection);

    const DeviceInfoDatas info = engine_->openDevice(job_.path);
    if (!info.ok) {
        const bool opened = engine_->channel().isOpen();
        const HidOpenError error = engine_->channel().dev_ctrl.openError();
        if (!opened && error.kind == HidOpenError::Kind::permission_denied) {
            reportRefusal(error);
            return;
        }
        const char *reason = !opened                      ? view_str::USB_OPEN_FAIL_STR
                             : info.datas.version.empty() ? view_str::GET_DEV_V_FAIL_STR
                             : info.datas.mac.empty()     ? view_str::GET_DEV_M_FAIL_STR
                                                          : view_str::GET_DEV_PM_FAIL_STR;
        const QString reason_text = language_.getStr(reason);
        out_.logLine(job_.prefix + reason_text);
        commit(failedRun(opened ? "Device information" : "Open device", reason_text));
        finish();
        return;
    }
    startRun();
}

void BoardRunner::reportRefusal(const HidOpenError &error)
{
    PermissionMessage::Device device;
    device.path = error.path;
    device.vendor_id = job_.settings.usb_vid;
    device.product_id = job_.settings.usb_pid;
    device.detail = error.detail;
    const PermissionMessage message(device);
    for (const QString &line : message.consoleLines(QStringLiteral(RFTOOL_NAME "-cli"))) {
        out_.logLine(job_.prefix + line);
    }
    commit(failedRun("Open device", message.headline()));
    finish();
}

void BoardRunner::printTest(const TestLogEntry &entry)
{
    for (const QString &line : LogEntryText::testLines(entry, language_)) {
        out_.logLine(job_.prefix + line);
    }
}

void BoardRunner::printComm(const CommLogEntry &entry)
{
    const QString line = LogEntryText::commLine(entry);
    if (job_.verbose && !line.isEmpty()) {
        out_.logLine(job_.prefix + line);
    }
}

void BoardRunner::startRun()
{
    if (interrupted_) {
        finish();
        return;
    }
    if (!engine_->start(job_.settings)) {
        commit(failedRun("Start", "The device is not open."));
        finish();
        return;
    }
    ++runs_started_;
    if (job_.test.open_ended && job_.test.run_time_s) {
        run_timer_->start(*job_.test.run_time_s * 1000);
    }
}

void BoardRunner::interrupt()
{
    interrupted_ = true;
    stopRun();
}

void BoardRunner::stopRun()
{
    run_timer_->stop();
    if (!engine_ || !engine_->isRunning()) {
        return;
    }
    if (engine_->stopNeedsQuestion()) {
        engine_->confirmStop();
    } else {
        engine_->stop();
    }
}

void BoardRunner::onResult(const RunResult &result)
{
    RunResult run = result;
    // The engine counts a stop of a test that was under way (the board transmitting or
    // receiving) as its normal end, which is right for --duration; Ctrl+C cut it short.
    if (interrupted_ && run.outcome == RunResult::Outcome::Completed) {
        run.outcome = RunResult::Outcome::Stopped;
        run.reason = QStringLiteral("Stopped by the user");
    }
    // A record that leaves the board working waits for the end of its run, which idles the
    // board: it is committed with what the board does then.
    if (BoardIdler::needed(run)) {
        working_record_ = run;
        return;
    }
    commit(run);
}

void BoardRunner::commit(const RunResult &run)
{
    const ResultRecorder::Recorded done = recorder_->record(run);
    if (done.stored) {
        out_.logLine(job_.prefix + QStringLiteral(">>> %1 %2, verdict=%3")
                                       .arg(language_.getStr(view_str::RES_RECORD_STORED_STR),
                                            done.record.run.record_id,
                                            Verdict::kindName(done.record.verdict.kind)));
    } else {
        out_.errorLine(job_.prefix + QStringLiteral("The results database refused record %1: %2")
                                         .arg(done.record.run.record_id, done.error));
    }
    emit recorded(done.record, done.stored);
}

void BoardRunner::commitWorkingRecord()
{
    if (working_record_) {
        const RunResult run = *working_record_;
        working_record_.reset();
        commit(run);
    }
}

void BoardRunner::onRunEnded(const RunResult &result)
{
    run_timer_->stop();
    RunResult run = result;
    if (interrupted_ && run.outcome == RunResult::Outcome::Completed) {
        run.outcome = RunResult::Outcome::Stopped;
    }
    if (BoardIdler::needed(run)) {
        const BoardIdler::Entries entries =
            BoardIdler::idle(engine_->channel(), job_.settings.family);
        printTest(entries.command);
        for (const CommLogEntry &entry : entries.comm) {
            printComm(entry);
        }
        printTest(entries.result);
        if (working_record_) {
            working_record_->board_state = BoardIdler::stateAfter(entries);
        }
    }
    commitWorkingRecord();
    const bool more = runs_started_ < job_.repeat;
    if (run.outcome == RunResult::Outcome::Completed && more) {
        startRun();
    } else {
        finish();
    }
}

void BoardRunner::finish()
{
    commitWorkingRecord();
    engine_->closeDevice();
    // The engine joins its threads here, on the thread it belongs to; the database
    // connection goes on the thread that opened it.
    engine_.reset();
    recorder_.reset();
    store_.reset();
    emit finished();
}

RunResult BoardRunner::failedRun(const QString &step, const QString &reason) const
{
    RunResult run;
    run.record_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    run.start_time = run.end_time = QDateTime::currentDateTime();
    run.device_path = QString::fromUtf8(job_.path);
    run.family = job_.settings.family == EngineSettings::Family::Rf24g
                     ? RunResult::Family::Rf24g
                     : RunResult::Family::Bluetooth;
    run.mode = job_.test.mode->t_mode;
    run.mode_name = QString::fromLatin1(job_.test.mode->name);
    run.outcome = RunResult::Outcome::Failed;
    run.failed_step = step;
    run.reason = reason;
    return run;
}
