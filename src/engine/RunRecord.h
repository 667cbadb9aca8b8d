#pragma once

#include "EngineSettings.h"
#include "rf_test/RunResult.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

struct DeviceVersionDatas;

// The result of one run while it is made: the run's thread and the controlling thread (a stop)
// both write into it. Thread-safe.
class RunRecord
{
public:
    // Starts the record of a run with these settings on the board path (info may be empty).
    RunRecord(const EngineSettings &settings, const QByteArray &path,
              const DeviceVersionDatas &info);

    // Changes the record under its lock.
    void update(const std::function<void(RunResult &)> &change);
    // The first failure of the run: the step (command name) and its result code.
    void fail(const QString &step, int code);
    void fail(const QString &step, const QString &reason);
    // The run was stopped by the user (unless it failed before).
    void stopped();
    // The end time is set; the record as it stands.
    RunResult finish();
    // True for the first caller only: the record is handed on once, whether the run's end or
    // a stop on the controlling thread hands it.
    bool claimDelivery();

    // Plain words for a result code.
    static QString reasonText(int code);

private:
    std::mutex mutex;
    RunResult result;
    std::atomic<bool> delivered{false};
};
