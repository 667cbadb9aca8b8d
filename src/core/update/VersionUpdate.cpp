#include "update/VersionUpdate.h"

#include "SelfDelete.h"
#include "fun/FunBase.h"
#include "update/HttpGet.h"
#include "update/MinisignVerifier.h"
#include "update/SelfDeleteScript.h"
#include "update/VersionFile.h"
#include "version/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// Creates the file anew; an existing file or link of that name is removed
// first, so that nothing is written through a link to another place.
bool createFresh(QFile *file)
{
    const QFileInfo info(file->fileName());
    if (info.isSymLink() || info.exists()) {
        if (info.isDir() && !info.isSymLink()) {
            return false;
        }
        if (!QFile::remove(file->fileName())) {
            return false;
        }
    }
    return file->open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool isReservedDeviceName(const QString &name)
{
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain = {"CON", "PRN", "AUX", "NUL"};
    if (plain.contains(stem)) {
        return true;
    }
    return stem.size() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT")) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

bool isSameOrInside(const QString &path, const QString &root)
{
    const QString p = QDir::cleanPath(path);
    const QString r = QDir::cleanPath(root);
    return p.compare(r, Qt::CaseInsensitive) == 0 ||
           p.startsWith(r + QLatin1Char('/'), Qt::CaseInsensitive);
}

} // namespace

// State the worker threads share with the object; outlives it while they run.
struct VersionUpdate::Shared
{
    Shared(const Version &version, QString query_url, const QString &public_key)
        : version(version), query_url(std::move(query_url)), verifier(public_key)
    {}

    const Version version;
    const QString query_url;
    const MinisignVerifier verifier;
    std::atomic<bool> updating{false};

    std::mutex mutex;
    VersionUpdate *owner = nullptr; // null once the object is gone
    UpdateLimits limits;
    QString runnable; // absolute path of verified content that may be started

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

    ServerVersion serverVersion();
    DownloadResult download(const QString &url, const ProgressCallback &progress,
                            const QString &folder);
    void updateCheck(const AskCallback &ask);
    int update(const QString &url, const ProgressCallback &progress);
    bool verify(const QString &url, const QString &file_name);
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
                                               const QString &folder)
{
    const QString name = fileNameFromUrl(url);
    if (name.isEmpty()) {
        return DownloadResult();
    }
    const QString path =
        folder.isEmpty() ? name : QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    const UpdateLimits lim = currentLimits();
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
        file_failed = !createFresh(&file);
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

    const HttpGet::StreamResult streamed = HttpGet(lim).stream(url, on_head, sink);
    bool ok = streamed == HttpGet::StreamResult::Ok;
    if (ok && !pending.isEmpty()) {
        ok = writePending();
    }
    if (file.isOpen()) {
        file.close();
        file_failed = file_failed || file.error() != QFileDevice::NoError;
        ok = ok && !file_failed;
        if (!ok) {
            // A cut-short or unwritable package is of no use to anyone.
            file.remove();
        }
    }
    if (ok) {
        return DownloadResult{true, path};
    }
    return DownloadResult{false, file_failed ? path : QString()};
}

void VersionUpdate::Shared::updateCheck(const AskCallback &ask)
{
    const ServerVersion server = serverVersion();
    if (!server.ok || server.version <= version.version) {
        return;
    }
    const QString name = version.getName(server.version);
    // Both fields are complete before the call-back can lead to startUpdate.
    publish([&](VersionUpdate &self) {
        self.update_url = server.url;
        self.update_name = name + QStringLiteral(".exe");
    });
    if (ask) {
        ask(name);
    }
}

bool VersionUpdate::Shared::verify(const QString &url, const QString &file_name)
{
    const UpdateLimits lim = currentLimits();
    const HttpGet::Response sig =
        HttpGet(lim).fetch(url + QStringLiteral(".minisig"), lim.max_signature_bytes);
    return sig.ok && sig.head.status == 200 &&
           verifier.verifyFile(file_name, sig.body) == MinisignVerifier::Result::Ok;
}

int VersionUpdate::Shared::update(const QString &url, const ProgressCallback &progress)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        runnable.clear();
    }
    const DownloadResult downloaded = download(url, progress, QString());
    if (!downloaded.ok) {
        return 0;
    }
    if (!verify(url, downloaded.file_name)) {
        QFile::remove(downloaded.file_name);
        return 0;
    }
    const std::optional<QString> program = checkFileAndUnZip(downloaded.file_name);
    const QString verified = program ? *program : downloaded.file_name;
    {
        std::lock_guard<std::mutex> lock(mutex);
        runnable = QFileInfo(verified).absoluteFilePath();
    }
    if (!program) {
        return -1;
    }
    publish([&](VersionUpdate &self) { self.update_name = *program; });
    return 1;
}

std::optional<QString> VersionUpdate::Shared::checkFileAndUnZip(const QString &file_name)
{
    if (QFileInfo(file_name).suffix().toLower() != QLatin1String("zip")) {
        return std::nullopt;
    }
    // A single-file program unpacks beside the package; otherwise the new
    // program's folder lands beside the current folder.
    const QString out_dir = FunBase::checkSelfMode() == 1
                                ? QFileInfo(file_name).absolutePath()
                                : QDir::cleanPath(QDir::current().absoluteFilePath(".."));
    for (int attempt = 1; attempt <= kUnpackAttempts; ++attempt) {
        const UnpackResult unpacked = FunBase::unpackZip(file_name, out_dir);
        if (unpacked.ok) {
            QFile::remove(file_name);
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
    HttpGet::globalInit();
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

ServerVersion VersionUpdate::getServerVersion()
{
    return shared->serverVersion();
}

DownloadResult VersionUpdate::downloadUpdateFile(const QString &url,
                                                 const ProgressCallback &progress,
                                                 const QString &folder)
{
    return shared->download(url, progress, folder);
}

void VersionUpdate::updateCheckThread(const AskCallback &ask)
{
    shared->updateCheck(ask);
}

int VersionUpdate::versionUpdateThread(const ProgressCallback &progress,
                                       const ResultCallback &result)
{
    const int outcome = shared->update(update_url, progress);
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
    try {
        std::thread([state = shared, url = update_url, progress = std::move(progress),
                     result = std::move(result)] {
            const int outcome = state->update(url, progress);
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

void VersionUpdate::setRunUpdate()
{
    if (update_name.isEmpty()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->runnable.isEmpty() ||
            QFileInfo(update_name).absoluteFilePath() != shared->runnable) {
            return;
        }
    }
    FunBase::openRun(update_name, true);
}

void VersionUpdate::setDeleteSelf()
{
    const int mode = FunBase::checkSelfMode();
    if (mode != 1 && mode != 2) {
        return;
    }
    const bool is_dir = mode == 2;
    const QString target =
        is_dir ? QDir::cleanPath(QCoreApplication::applicationDirPath())
               : QFileInfo(shared->version.tool_name + QStringLiteral(".exe")).absoluteFilePath();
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

QString VersionUpdate::fileNameFromUrl(const QString &url)
{
    const int cut = std::max(url.lastIndexOf(QLatin1Char('/')), url.lastIndexOf(QLatin1Char('\\')));
    const QString name = url.mid(cut + 1);
    bool only_dots = true;
    for (const QChar c : name) {
        if (c != QLatin1Char('.') && c != QLatin1Char(' ')) {
            only_dots = false;
        }
        // ":" makes a drive or stream name on Windows; control characters are no name.
        if (c == QLatin1Char(':') || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return QString();
        }
    }
    if (only_dots || isReservedDeviceName(name)) {
        return QString();
    }
    return name;
}
