#include "update/VersionUpdate.h"

#include "Platform.h"
#include "SelfDelete.h"
#include "fun/FunBase.h"
#include "update/HttpGet.h"
#include "update/MinisignVerifier.h"
#include "update/SelfDeleteScript.h"
#include "update/SlowTransferCheck.h"
#include "update/VersionFile.h"
#include "version/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

constexpr int kChunk = 1024;
constexpr int kUnpackAttempts = 30;
constexpr int kUnpackRetryMs = 100;

std::optional<qint64> parseContentLength(const std::optional<QByteArray> &value)
{
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    for (const char c : *value) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 length = value->toLongLong(&ok);
    return ok ? std::optional<qint64>(length) : std::nullopt;
}

bool isSameOrInside(const QString &path, const QString &root)
{
    const QString p = QDir::cleanPath(path);
    const QString r = QDir::cleanPath(root);
    return p.compare(r, Qt::CaseInsensitive) == 0 ||
           p.startsWith(r + QLatin1Char('/'), Qt::CaseInsensitive);
}

// Removes a download and the private folder made for it (only if nothing else
// is in there).
void discardDownload(const QString &path)
{
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).absolutePath());
}

} // namespace

// State the worker threads share with the object; outlives it while they run.
struct VersionUpdate::Shared
{
    Shared(const Version &version, QString query_url, const QString &public_key)
        : version(version), query_url(std::move(query_url)), verifier(public_key),
          download_root(QDir::tempPath())
    {}

    const Version version;
    const QString query_url;
    const MinisignVerifier verifier;
    std::atomic<bool> updating{false};
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    VersionUpdate *owner = nullptr; // null once the object is gone
    UpdateLimits limits;
    QString download_root;
    QString runnable; // absolute path of the verified program that may be started

    UpdateLimits currentLimits()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return limits;
    }

    template <typename F> void publish(F &&write)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (owner != nullptr) {
            write(*owner);
        }
    }

    // Ends a transfer on Cancel, or when it has become too slow to wait for.
    HttpGet::Watch watch(const UpdateLimits &lim)
    {
        auto slow =
            std::make_shared<SlowTransferCheck>(lim.min_average_bytes_per_s, lim.slow_window_ms);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        return [this, slow, clock](qint64 received) {
            return !cancelled && slow->keepGoing(clock->elapsed(), received);
        };
    }

    ServerVersion serverVersion();
    DownloadResult download(const QString &url, const ProgressCallback &progress,
                            const QString &file_name);
    void updateCheck(const AskCallback &ask);
    UpdateOutcome fetchVerified(const QString &url, int package_version,
                                const ProgressCallback &progress);
    UpdateOutcome update(const QString &url, int package_version, const ProgressCallback &progress);
    bool verify(const QString &url, const QString &file_name, int package_version);
    std::optional<QString> checkFileAndUnZip(const QString &file_name);
};

ServerVersion VersionUpdate::Shared::serverVersion()
{
    const UpdateLimits lim = currentLimits();
    const HttpGet::Response response = HttpGet(lim).fetch(query_url, lim.max_version_file_bytes);
    if (!response.ok || response.head.status != 200) {
        return ServerVersion();
    }
    const QString text =
        VersionFile::decode(response.body, HttpGet::charsetOf(response.head.content_type));
    const VersionFile file = VersionFile::parse(text);
    return ServerVersion{true, file.version, file.url};
}

DownloadResult VersionUpdate::Shared::download(const QString &url, const ProgressCallback &progress,
                                               const QString &file_name)
{
    const UpdateLimits lim = currentLimits();
    QString root;
    {
        std::lock_guard<std::mutex> lock(mutex);
        root = download_root;
    }
    // A folder of our own, made fresh: nothing that exists can be hit.
    QTemporaryDir folder(QDir(root).absoluteFilePath(version.name + QStringLiteral("-XXXXXX")));
    if (!folder.isValid() || file_name.isEmpty() || file_name.contains(QLatin1Char('/'))) {
        return DownloadResult();
    }
    const QString path = folder.filePath(file_name);
    QFile file(path);
    qint64 total = 0;
    qint64 received = 0;
    QByteArray pending;
    bool file_failed = false;

    // Writes what is pending (one chunk, or the last part) and reports it.
    const auto writePending = [&]() {
        if (file.write(pending) != pending.size()) {
            file_failed = true;
            return false;
        }
        received += pending.size();
        pending.clear();
        if (progress) {
            progress(total, received);
        }
        return true;
    };
    const auto on_head = [&](const HttpGet::Head &head) {
        const std::optional<qint64> length = parseContentLength(head.content_length);
        if (head.status != 200 || !length || *length > lim.max_package_bytes) {
            return false;
        }
        total = *length;
        file_failed = !file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        return !file_failed;
    };
    const auto sink = [&](const char *data, size_t size) {
        if (received + pending.size() + qint64(size) > lim.max_package_bytes) {
            return false;
        }
        while (size > 0) {
            const size_t take = std::min(size, size_t(kChunk - pending.size()));
            pending.append(data, int(take));
            data += take;
            size -= take;
            if (pending.size() == kChunk && !writePending()) {
                return false;
            }
        }
        return true;
    };

    const HttpGet::StreamResult streamed = HttpGet(lim, watch(lim)).stream(url, on_head, sink);
    bool ok = streamed == HttpGet::StreamResult::Ok;
    if (ok && !pending.isEmpty()) {
        ok = writePending();
    }
    if (file.isOpen()) {
        file.close();
        ok = ok && !file_failed && file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        // QTemporaryDir removes the folder and the cut-short file with it.
        return DownloadResult{false, QString(), cancelled.load()};
    }
    folder.setAutoRemove(false);
    return DownloadResult{true, path, false};
}

void VersionUpdate::Shared::updateCheck(const AskCallback &ask)
{
    const ServerVersion server = serverVersion();
    if (!server.ok || server.version <= version.version) {
        return;
    }
    const QString name = version.getName(server.version);
    // Every field is complete before the call-back can lead to startUpdate.
    publish([&](VersionUpdate &self) {
        self.update_url = server.url;
        self.update_name = name + QStringLiteral(".exe");
        self.update_version = server.version;
    });
    if (ask) {
        ask(name);
    }
}

bool VersionUpdate::Shared::verify(const QString &url, const QString &file_name,
                                   int package_version)
{
    const UpdateLimits lim = currentLimits();
    const HttpGet::Response sig =
        HttpGet(lim, watch(lim)).fetch(url + QStringLiteral(".minisig"), lim.max_signature_bytes);
    QByteArray comment;
    if (!sig.ok || sig.head.status != 200 ||
        verifier.verifyFile(file_name, sig.body, &comment) != MinisignVerifier::Result::Ok) {
        return false;
    }
    // The signed comment names what was signed: an older package, validly
    // signed, cannot pass for the announced one.
    return package_version > version.version &&
           comment == trustedComment(version, package_version).toUtf8();
}

UpdateOutcome VersionUpdate::Shared::fetchVerified(const QString &url, int package_version,
                                                   const ProgressCallback &progress)
{
    const DownloadResult downloaded =
        download(url, progress, packageFileName(version, package_version, url));
    if (!downloaded.ok) {
        return UpdateOutcome{
            0, downloaded.cancelled ? UpdateFailure::Cancelled : UpdateFailure::DownloadFailed,
            QString()};
    }
    if (cancelled) {
        discardDownload(downloaded.file_name);
        return UpdateOutcome{0, UpdateFailure::Cancelled, QString()};
    }
    if (!verify(url, downloaded.file_name, package_version)) {
        discardDownload(downloaded.file_name);
        return UpdateOutcome{0, cancelled ? UpdateFailure::Cancelled : UpdateFailure::NotAuthentic,
                             QString()};
    }
    return UpdateOutcome{0, UpdateFailure::None, downloaded.file_name};
}

UpdateOutcome VersionUpdate::Shared::update(const QString &url, int package_version,
                                            const ProgressCallback &progress)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        runnable.clear();
    }
    const UpdateOutcome fetched = fetchVerified(url, package_version, progress);
    if (fetched.failure != UpdateFailure::None) {
        return fetched;
    }
    const std::optional<QString> program = checkFileAndUnZip(fetched.package);
    if (!program) {
        // Verified: it stays in its download folder for the user.
        return UpdateOutcome{-1, UpdateFailure::NotInstalled, fetched.package};
    }
    discardDownload(fetched.package);
    {
        std::lock_guard<std::mutex> lock(mutex);
        runnable = QFileInfo(*program).absoluteFilePath();
    }
    publish([&](VersionUpdate &self) { self.update_name = *program; });
    return UpdateOutcome{1, UpdateFailure::None, QString()};
}

std::optional<QString> VersionUpdate::Shared::checkFileAndUnZip(const QString &file_name)
{
    if (QFileInfo(file_name).suffix().toLower() != QLatin1String("zip")) {
        return std::nullopt;
    }
    // A single-file program unpacks into the current folder, where its package
    // used to land; otherwise the new program's folder lands beside the current one.
    const QString out_dir = FunBase::checkSelfMode() == 1
                                ? QDir::currentPath()
                                : QDir::cleanPath(QDir::current().absoluteFilePath(".."));
    for (int attempt = 1; attempt <= kUnpackAttempts; ++attempt) {
        const UnpackResult unpacked = FunBase::unpackZip(file_name, out_dir);
        if (unpacked.ok) {
            return unpacked.program_path;
        }
        // The old copy of that program may hold its files open.
        if (!unpacked.program_path.isEmpty()) {
            FunBase::killNameTask(unpacked.program_path);
        }
        if (attempt < kUnpackAttempts) {
            FunBase::delayMs(kUnpackRetryMs);
        }
    }
    return std::nullopt;
}

VersionUpdate::VersionUpdate(const Version &version, QString query_url, QString public_key)
    : shared(std::make_shared<Shared>(version, std::move(query_url), public_key))
{
    shared->owner = this;
}

VersionUpdate::~VersionUpdate()
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->owner = nullptr;
}

void VersionUpdate::setLimits(const UpdateLimits &limits)
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->limits = limits;
}

void VersionUpdate::setDownloadRoot(const QString &folder)
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->download_root = folder;
}

ServerVersion VersionUpdate::getServerVersion()
{
    return shared->serverVersion();
}

DownloadResult VersionUpdate::downloadUpdateFile(const QString &url,
                                                 const ProgressCallback &progress,
                                                 const QString &file_name)
{
    return shared->download(url, progress, file_name);
}

UpdateOutcome VersionUpdate::fetchVerified(const QString &url, int version,
                                           const ProgressCallback &progress)
{
    return shared->fetchVerified(url, version, progress);
}

void VersionUpdate::updateCheckThread(const AskCallback &ask)
{
    shared->updateCheck(ask);
}

UpdateOutcome VersionUpdate::versionUpdateThread(const ProgressCallback &progress,
                                                 const ResultCallback &result)
{
    const UpdateOutcome outcome = shared->update(update_url, update_version, progress);
    if (result) {
        result(outcome);
    }
    return outcome;
}

void VersionUpdate::startUpdateCheck(AskCallback ask)
{
    try {
        std::thread([state = shared, ask = std::move(ask)] { state->updateCheck(ask); }).detach();
    } catch (const std::system_error &) {
        // No thread: no check, as when the server cannot be reached.
    }
}

bool VersionUpdate::startUpdate(ProgressCallback progress, ResultCallback result)
{
    bool idle = false;
    if (!shared->updating.compare_exchange_strong(idle, true)) {
        return false;
    }
    shared->cancelled = false;
    try {
        std::thread([state = shared, url = update_url, version = update_version,
                     progress = std::move(progress), result = std::move(result)] {
            const UpdateOutcome outcome = state->update(url, version, progress);
            state->updating = false;
            if (result) {
                result(outcome);
            }
        }).detach();
    } catch (const std::system_error &) {
        shared->updating = false;
        return false;
    }
    return true;
}

void VersionUpdate::cancel()
{
    shared->cancelled = true;
}

bool VersionUpdate::setRunUpdate()
{
    if (update_name.isEmpty()) {
        return false;
    }
    const QString program = QFileInfo(update_name).absoluteFilePath();
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->runnable.isEmpty() || program != shared->runnable) {
            return false;
        }
    }
    const QString old_folder = QDir::currentPath();
    const QString new_folder = QFileInfo(program).absolutePath();
    // The new version reads its settings from its current folder.
    const QString settings = shared->version.name + QStringLiteral(".temp");
    const QString carried = QDir(new_folder).filePath(settings);
    if (QFileInfo(settings).isFile() &&
        QFileInfo(settings).absoluteFilePath() != QFileInfo(carried).absoluteFilePath()) {
        QFile::remove(carried);
        QFile::copy(settings, carried);
    }
    QDir::setCurrent(new_folder);
    if (!platform::startProgram(program, new_folder)) {
        QDir::setCurrent(old_folder);
        return false;
    }
    return true;
}

void VersionUpdate::setDeleteSelf()
{
    const int mode = FunBase::checkSelfMode();
    if (mode != 1 && mode != 2) {
        return;
    }
    const bool is_dir = mode == 2;
#ifdef _WIN32
    const QString single_file =
        QFileInfo(shared->version.tool_name + QStringLiteral(".exe")).absoluteFilePath();
#else
    const QString single_file = QCoreApplication::applicationFilePath();
#endif
    const QString target =
        is_dir ? QDir::cleanPath(QCoreApplication::applicationDirPath()) : single_file;
    // The new program may share the old one's name or folder: never remove it.
    if (!update_name.isEmpty() &&
        isSameOrInside(QFileInfo(update_name).absoluteFilePath(), target)) {
        return;
    }
    const QString script_path =
        QDir(QFileInfo(target).absolutePath()).absoluteFilePath(SelfDeleteScript::scriptFileName());
    const std::optional<QByteArray> script = SelfDeleteScript::forThisSystem(
        target, is_dir, script_path, QCoreApplication::applicationPid());
    if (!script) {
        return;
    }
    QFile file(script_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(*script) != script->size()) {
        return;
    }
    file.close();
    platform::startSelfDelete(script_path);
}

QString VersionUpdate::trustedComment(const Version &version, int package_version)
{
    return version.name + QLatin1Char(' ') + version.calcVersionStr(package_version);
}

QString VersionUpdate::packageFileName(const Version &version, int package_version,
                                       const QString &url)
{
    const QString suffix = QFileInfo(QUrl(url).path()).suffix();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return version.getName(package_version,
                           plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString());
}

QString VersionUpdate::keepPackage(const QString &package, const QString &folder)
{
    const QFileInfo info(package);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.fileName().left(info.fileName().size() - suffix.size());
    const QDir dir(folder);
    for (int n = 0; n < 1000; ++n) {
        const QString name =
            n == 0 ? info.fileName() : stem + QLatin1Char('_') + QString::number(n) + suffix;
        const QString target = dir.absoluteFilePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            continue;
        }
        // Moved only into a free name; the folder made for the download goes.
        if (QFile::rename(package, target)) {
            QDir().rmdir(info.absolutePath());
            return target;
        }
        return QString();
    }
    return QString();
}
