/*
 * Reads the line database settings and drives a LineUploader on a thread of its own. readConfig
 * picks the --line-db file or the one beside the settings file. start dereferences config_, so it
 * needs an open that found a configured file. flush and finish reach the uploader only as queued
 * calls, so they run there in the order they were asked for. Statuses come back on the main
 * thread, and each change is reported until finish; after that only the newest is kept, and it is
 * written before finished().
 */
#include "CliUpload.h"

#include "ConsoleOutput.h"
#include "LineUploader.h"
#include "language/LanguageControl.h"

#include <QThread>

namespace {

constexpr int kRetryMs = 5000;
constexpr char kSettingsFile[] = "VorlinUsbDeviceRFTool.temp";

} // namespace

CliUpload::CliUpload(ConsoleOutput &out) : out_(out) {}

// The thread is a child of this object, so it is stopped and waited for here, before QObject's
// destructor deletes it.
CliUpload::~CliUpload()
{
    if (thread_ != nullptr) {
        thread_->quit();
        thread_->wait();
    }
}

// Only a named file turns a problem into an error: an unreadable or unconfigured --line-db file
// gives false. Without the option, a missing or unconfigured file gives true with config left
// empty.
bool CliUpload::readConfig(const CliRequest &request, std::optional<LineDbConfig> &config,
                           QString &error)
{
    const bool named = !request.line_db_file.isEmpty();
    const QString path =
        named ? request.line_db_file : LineDbConfig::pathBeside(QString::fromLatin1(kSettingsFile));
    config = LineDbConfig::load(path);
    if (!config && named) {
        error = QString("Cannot read the line database file '%1'.").arg(path);
        return false;
    }
    if (config && !config->isConfigured()) {
        if (named) {
            error = QString("The line database file '%1' names no host and database.").arg(path);
            return false;
        }
        config.reset();
    }
    return true;
}

bool CliUpload::open(const CliRequest &request, QString &error)
{
    return readConfig(request, config_, error);
}

void CliUpload::start(const QString &store_path)
{
    // Registered so that the flushed signal can carry a LineDbStatus across threads on a queued
    // connection.
    qRegisterMetaType<LineDbStatus>();
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("lineUpload"));
    uploader_ = new LineUploader(store_path, *config_);
    uploader_->moveToThread(thread_);
    connect(thread_, &QThread::finished, uploader_, &QObject::deleteLater);
    // Runs on the main thread, where this object lives, so last_ and finishing_ need no lock. A
    // status equal to the previous one is not written again.
    connect(uploader_, &LineUploader::flushed, this, [this](int, const LineDbStatus &status) {
        if (finishing_) {
            last_ = status; // written once, at the end
        } else if (status != last_) {
            last_ = status;
            report(status);
        }
    });
    thread_->start();
    // Queued, so u->start runs on the uploader's thread; posted before any flush, it goes first.
    QMetaObject::invokeMethod(
        uploader_, [u = uploader_] { u->start(kRetryMs); }, Qt::QueuedConnection);
}

void CliUpload::flush()
{
    QMetaObject::invokeMethod(uploader_, &LineUploader::flush, Qt::QueuedConnection);
}

void CliUpload::finish(int time_limit_ms)
{
    // Queued behind every flush asked for before; its own state arrives before the end.
    finishing_ = true;
    QMetaObject::invokeMethod(
        uploader_,
        [this, u = uploader_, time_limit_ms] {
            u->flushWithin(time_limit_ms);
            // Posted back to the main thread behind any flushed signals already queued there, so
            // last_ holds the final state when it is reported.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (last_) {
                        report(*last_);
                    }
                    emit finished();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// Always in English, whatever the settings' language, and always on standard error.
void CliUpload::report(const LineDbStatus &status)
{
    QString line = status.text(LanguageControl(LGM_EN));
    if (status.queued > 0) {
        line += QStringLiteral(" (they stay in the local queue until a later run or the window "
                               "sends them)");
    }
    out_.errorLine(line);
}
