#pragma once

#include "CliRequest.h"
#include "LineDbConfig.h"
#include "LineDbStatus.h"

#include <QObject>

#include <optional>

class ConsoleOutput;
class LineUploader;
class QThread;

// The command line's side of the line database, configured as the window's is (the line
// database file beside the settings file, or --line-db): the uploader on a thread of its own,
// started at once so that what an earlier session left queued goes first, a flush after each
// stored record, and before the program ends a last flush of bounded time. Each new state of
// the line database, and the last one, is written to standard error. Main thread.
class CliUpload final : public QObject
{
    Q_OBJECT

public:
    explicit CliUpload(ConsoleOutput &out);
    ~CliUpload() override;

    // Reads the line database file; false, with the reason, when --line-db names a file that
    // cannot be read. A missing file beside the settings file means no line database.
    bool open(const CliRequest &request, QString &error);
    bool configured() const { return config_.has_value(); }
    // What open() reads: config stays empty when there is no line database.
    static bool readConfig(const CliRequest &request, std::optional<LineDbConfig> &config,
                           QString &error);

    // Starts the uploader on the records queued in the database at store_path.
    void start(const QString &store_path);
    // A record was stored: send it.
    void flush();
    // A last flush that stops sending after time_limit_ms; finished() once it is over and the
    // state (with what stays queued) is written.
    void finish(int time_limit_ms);

signals:
    void finished();

private:
    void report(const LineDbStatus &status);

    ConsoleOutput &out_;
    std::optional<LineDbConfig> config_;
    QThread *thread_ = nullptr;
    LineUploader *uploader_ = nullptr;
    std::optional<LineDbStatus> last_;
    bool finishing_ = false;
};
