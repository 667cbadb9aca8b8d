/*
 * Drives the self-update. updateCheck reads the server's version file and calls ask when the file
 * announces a newer version. update downloads the package into a private temporary folder, checks
 * its minisign signature and signed comment, unpacks it beside the install place, writes its
 * manifest, moves it to a free folder name and runs its self-check. The work runs on detached
 * threads through Shared, which is held by shared_ptr and so outlives the object; its mutex guards
 * the limits, download root, install location and the last update's results. setRunUpdate then
 * starts the new program, and setDeleteSelf hands the old version's removal to a script.
 */
#include "update/VersionUpdate.h"

#include "Platform.h"
#include "SelfDelete.h"
#include "fun/FunBase.h"
#include "fun/ReplacingFile.h"
#include "update/HttpGet.h"
#include "update/InstallManifest.h"
#include "update/MinisignVerifier.h"
#include "update/NewVersionCheck.h"
#include "update/RemovalPlan.h"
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
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// Bytes collected before each write to the file and each progress report; the last part of a
// download may be shorter.
constexpr int kChunk = 1024;
// Moving the unpacked folder into place may meet a virus scanner still reading a new file.
constexpr int kMoveAttempts = 30;
// Thirty attempts with 100 ms after each failure give a move about three seconds before it gives
// up.
constexpr int kMoveRetryMs = 100;

// Accepts only a non-empty run of ASCII digits, so "-1", " 42" or "1e3" give no length; a value
// too large for qint64 fails toLongLong and gives none too.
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

// Removes a download and the private folder made for it (only if nothing else
// is in there).
void discardDownload(const QString &path)
{
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).absolutePath());
}

// The first of folder/name, folder/name_1, ... that nothing occupies, links included.
QString freeFolderName(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // Tries the bare name, then suffixes 1 to 999: with "Tool" taken, "Tool_1" comes next. Returns
    // an empty string when all 1000 are occupied, and the move loop treats that as having no
    // target.
    for (int n = 0; n < 1000; ++n) {
        const QString path =
            dir.absoluteFilePath(n == 0 ? name : name + QLatin1Char('_') + QString::number(n));
        // exists() follows links, so a dangling link would look free; the isSymLink test keeps
        // such a name occupied.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            return path;
        }
    }
    return QString();
}

// A new version installed into its folder, or why not.
struct Installed
{
    QString program; // "" when not installed
    QString folder;
    // Only a failed self-check changes this, to NotStarted; every other early return keeps
    // NotInstalled.
    UpdateFailure failure = UpdateFailure::NotInstalled;
    QString reason;
};

} // namespace

// State the worker threads share with the object; outlives it while they run.
struct VersionUpdate::Shared
{
    // The verifier is built once from the key, and downloads go under the system's temporary
    // folder until setDownloadRoot changes that.
    Shared(const Version &version, QString query_url, const QString &public_key)
        : version(version), query_url(std::move(query_url)), public_key(public_key),
          verifier(public_key), download_root(QDir::tempPath())
    {}

    const Version version;
    const QString query_url;
    const QString public_key;
    const MinisignVerifier verifier;
    // Set through startUpdate's compare-exchange so that only one update thread runs at a time;
    // the thread clears it before its result callback.
    std::atomic<bool> updating{false};
    // Reset by each startUpdate; read by every transfer's watch and between the update's steps.
    std::atomic<bool> cancelled{false};

    // Guards owner and every field declared below it.
    std::mutex mutex;
    VersionUpdate *owner = nullptr; // null once the object is gone
    UpdateLimits limits;
    QString download_root;
    std::optional<InstallLocation> location;
    QString runnable;         // absolute path of the checked new program that may be started
    QString installed_folder; // where the last update installed it
    QStringList carried;      // settings files copied into that folder

    // Readers return at once under the lock; the lookup itself runs unlocked, so racing callers
    // may each look, but all of them return the value stored first.
    InstallLocation currentLocation()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (location) {
                return *location;
            }
        }
        // Found without the lock (it reads dpkg's database); the first one found stays.
        const InstallLocation found = InstallLocation::ofThisProcess();
        std::lock_guard<std::mutex> lock(mutex);
        if (!location) {
            location = found;
        }
        return *location;
    }

    UpdateLimits currentLimits()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return limits;
    }

    // Runs write on the owner while holding the mutex, so the destructor cannot null owner halfway
    // through; after destruction the write is skipped.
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
        // Each transfer gets its own rate check and its own clock, started now and shared by every
        // copy of the returned callable; the callable returns false as soon as cancelled is set or
        // keepGoing reports the rate too slow.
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
    Installed checkFileAndUnZip(const QString &file_name, int package_version);
};

// A transport failure or any status other than 200 gives a default ServerVersion. A 200 response
// is decoded by its declared charset and parsed, so a file without a usable version line still
// comes back ok, with version -1.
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
    return ServerVersion{true, file.version, file.url, file.deb_url};
}

// Streams the package into a fresh temporary folder under the download root. on_head accepts only
// a 200 with a plain decimal length no larger than max_package_bytes, and opens the file NewOnly.
// sink refuses data once the running total would pass that limit, whatever the header claimed, and
// each full kChunk goes through writePending.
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
    // file_name must be one path component, so the file cannot land outside the private folder.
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
        // A short write marks file_failed and stops the stream; progress gets the header's total
        // and the bytes written so far.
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
        // NewOnly makes open fail when a file by that name already exists, rather than writing
        // into it.
        file_failed = !file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        return !file_failed;
    };
    const auto sink = [&](const char *data, size_t size) {
        // Written plus pending bytes are counted, so a body that passes the limit by one byte is
        // refused mid-stream.
        if (received + pending.size() + qint64(size) > lim.max_package_bytes) {
            return false;
        }
        while (size > 0) {
            // Fills pending up to kChunk. With 1000 bytes pending and 3000 arriving, 24 complete
            // the chunk, two more full chunks follow, and 928 stay pending.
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

    // Cancel or a too-slow rate makes the watch return false, which ends the stream with a result
    // other than Ok.
    const HttpGet::StreamResult streamed = HttpGet(lim, watch(lim)).stream(url, on_head, sink);
    bool ok = streamed == HttpGet::StreamResult::Ok;
    // The short tail is written only after a complete transfer.
    if (ok && !pending.isEmpty()) {
        ok = writePending();
    }
    if (file.isOpen()) {
        file.close();
        // Closing flushes, so error() is read after close to catch a write that failed only then.
        ok = ok && !file_failed && file.error() == QFileDevice::NoError;
    }
    // The cancelled flag at this moment decides whether the caller reports Cancel or a failed
    // download.
    if (!ok) {
        // QTemporaryDir removes the folder and the cut-short file with it.
        return DownloadResult{false, QString(), cancelled.load()};
    }
    // The kept folder and file now belong to the caller; discardDownload or keepPackage removes
    // them later.
    folder.setAutoRemove(false);
    return DownloadResult{true, path, false};
}

void VersionUpdate::Shared::updateCheck(const AskCallback &ask)
{
    const ServerVersion server = serverVersion();
    // No answer, or a version not above this one, ends the check without calling ask.
    if (!server.ok || server.version <= version.version) {
        return;
    }
    // Found here, off the GUI thread, before the call-back's receiver needs it; only when there
    // is a new version, so a check that finds none ends without reading the package manager's
    // lists (a program that ends at once must not leave this thread in them).
    currentLocation();
    const QString name = version.getName(server.version);
    // Every field is complete before the call-back can lead to startUpdate.
    publish([&](VersionUpdate &self) {
        // update_name holds the plain name plus ".exe" until an update succeeds; update then
        // replaces it with the installed program's path, which readyToStart compares with
        // runnable.
        self.update_url = server.url;
        self.update_name = name + QStringLiteral(".exe");
        self.update_version = server.version;
        self.update_deb_url = server.deb_url;
    });
    if (ask) {
        ask(name);
    }
}

bool VersionUpdate::Shared::verify(const QString &url, const QString &file_name,
                                   int package_version)
{
    const UpdateLimits lim = currentLimits();
    // The signature lies at the package URL plus ".minisig" and may be at most
    // max_signature_bytes; Cancel and the slow-rate check end this fetch as well.
    const HttpGet::Response sig =
        HttpGet(lim, watch(lim)).fetch(url + QStringLiteral(".minisig"), lim.max_signature_bytes);
    QByteArray comment;
    // Beyond a valid signature, the signed comment must equal the UTF-8 bytes of trustedComment
    // exactly, and package_version must be above this version.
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
    // The local file name comes from the version name and the URL's suffix (see packageFileName).
    const DownloadResult downloaded =
        download(url, progress, packageFileName(version, package_version, url));
    if (!downloaded.ok) {
        return UpdateOutcome{
            0, downloaded.cancelled ? UpdateFailure::Cancelled : UpdateFailure::DownloadFailed,
            QString(), QString()};
    }
    // A Cancel that comes after the last byte still drops the download.
    if (cancelled) {
        discardDownload(downloaded.file_name);
        return UpdateOutcome{0, UpdateFailure::Cancelled, QString(), QString()};
    }
    if (!verify(url, downloaded.file_name, package_version)) {
        discardDownload(downloaded.file_name);
        // A failed check caused by Cancel stopping the signature fetch is reported as Cancelled,
        // not as NotAuthentic.
        return UpdateOutcome{0, cancelled ? UpdateFailure::Cancelled : UpdateFailure::NotAuthentic,
                             QString(), QString()};
    }
    return UpdateOutcome{0, UpdateFailure::None, downloaded.file_name, QString()};
}

UpdateOutcome VersionUpdate::Shared::update(const QString &url, int package_version,
                                            const ProgressCallback &progress)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // An earlier update's results are cleared first, so readyToStart is false while this
        // update runs and after it fails.
        runnable.clear();
        installed_folder.clear();
        carried.clear();
    }
    // A packaged install never downloads; it returns Packaged before any transfer.
    if (currentLocation().packaged) {
        return UpdateOutcome{0, UpdateFailure::Packaged, QString(), QString()};
    }
    const UpdateOutcome fetched = fetchVerified(url, package_version, progress);
    if (fetched.failure != UpdateFailure::None) {
        return fetched;
    }
    const Installed installed = checkFileAndUnZip(fetched.package, package_version);
    if (installed.program.isEmpty()) {
        // Verified: it waits in its download folder until the user keeps or drops it.
        return UpdateOutcome{-1, installed.failure, fetched.package, installed.reason};
    }
    // Once the version is installed and checked, the package is no longer needed.
    discardDownload(fetched.package);
    {
        std::lock_guard<std::mutex> lock(mutex);
        runnable = installed.program;
        installed_folder = installed.folder;
    }
    publish([&](VersionUpdate &self) { self.update_name = installed.program; });
    return UpdateOutcome{1, UpdateFailure::None, QString(), QString()};
}

Installed VersionUpdate::Shared::checkFileAndUnZip(const QString &file_name, int package_version)
{
    Installed result;
    // Only a name ending in zip, in any case, is accepted: "PKG.ZIP" passes.
    if (QFileInfo(file_name).suffix().toLower() != QLatin1String("zip")) {
        result.reason = QStringLiteral("not a zip archive");
        return result;
    }
    const QString place = currentLocation().unpackPlace();
    const QString new_name = version.getName(package_version);
    // Unpacked into a fresh folder of the tool's own beside where the new version goes, so
    // that no existing file is written over and a failure leaves nothing behind.
    QTemporaryDir staging(
        ReplacingFile::copyName(QDir(place).filePath(new_name), QStringLiteral("XXXXXX")));
    // From here on, each early return lets QTemporaryDir delete staging together with everything
    // unpacked into it.
    if (!staging.isValid()) {
        result.reason = place + QStringLiteral(": ") + staging.errorString();
        return result;
    }
    const UnpackResult unpacked = FunBase::unpackZip(file_name, staging.path());
    if (!unpacked.ok) {
        // An empty program_path means the archive held no program; otherwise unpacking itself
        // failed.
        result.reason = unpacked.program_path.isEmpty()
                            ? QStringLiteral("the package holds no program")
                            : QStringLiteral("the package cannot be unpacked");
        return result;
    }
    // The program at the top level, or in one folder that holds the whole version.
    const QString program_folder = QFileInfo(unpacked.program_path).absolutePath();
    const QString staged = QDir::cleanPath(staging.path());
    QString root = staged;
    QString folder_name = new_name;
    if (QDir::cleanPath(program_folder) != staged) {
        const QStringList top =
            QDir(staged).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (top.size() != 1) {
            result.reason = QStringLiteral("the package holds files beside its program's folder");
            return result;
        }
        root = program_folder;
        folder_name = top.first();
    }
    // The manifest is made from root and written into it before the move, so it travels with the
    // version and RemovalPlan later finds it beside the program.
    const std::optional<InstallManifest> manifest = InstallManifest::ofFolder(root, version.name);
    QString why;
    if (!manifest || !manifest->write(root, version.name, &why)) {
        result.reason = QStringLiteral("the list of its files cannot be written ") + why;
        return result;
    }
    // With all 1000 names taken, target is empty: the loop never runs and moved stays false.
    const QString target = freeFolderName(place, folder_name);
    bool moved = false;
    // A rename that fails, for example while a scanner holds a new file, is retried after a pause.
    for (int attempt = 1; !target.isEmpty() && attempt <= kMoveAttempts; ++attempt) {
        moved = QDir().rename(root, target);
        if (moved) {
            break;
        }
        FunBase::delayMs(kMoveRetryMs);
    }
    if (!moved) {
        result.reason = QStringLiteral("no new folder can be made in ") + place;
        return result;
    }
    const QString program = target + QLatin1Char('/') + QFileInfo(unpacked.program_path).fileName();
    // The new program must print exactly the signed comment line within self_check_timeout_ms.
    const std::optional<QString> problem = NewVersionCheck::problem(
        program, trustedComment(version, package_version), currentLimits().self_check_timeout_ms);
    if (problem) {
        // A version that fails its check is removed through its own manifest before the reason is
        // reported.
        RemovalPlan::forVersion(program, version.name).carryOut();
        result.failure = UpdateFailure::NotStarted;
        result.reason = *problem;
        return result;
    }
    result.program = program;
    result.folder = target;
    return result;
}

// No thread exists yet, so owner is set without the lock.
VersionUpdate::VersionUpdate(const Version &version, QString query_url, QString public_key)
    : shared(std::make_shared<Shared>(version, std::move(query_url), public_key))
{
    shared->owner = this;
}

// Detached threads keep Shared alive through their own shared_ptr copies; after this, their
// publish calls find owner null and do nothing.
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

// Runs the update on the calling thread with the current update_url and update_version; it neither
// sets nor checks updating.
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
        // The thread holds its own shared_ptr, so it may outlive this object.
        std::thread([state = shared, ask = std::move(ask)] { state->updateCheck(ask); }).detach();
    } catch (const std::system_error &) {
        // No thread: no check, as when the server cannot be reached.
    }
}

bool VersionUpdate::startUpdate(ProgressCallback progress, ResultCallback result)
{
    bool idle = false;
    // Only the caller that turns updating from false to true goes on; a second call while an
    // update runs returns false.
    if (!shared->updating.compare_exchange_strong(idle, true)) {
        return false;
    }
    // Reset only after the claim succeeds, so a running update's Cancel is not undone by a refused
    // call.
    shared->cancelled = false;
    try {
        // The URL and version are copied now, so a later check that changes update_url does not
        // affect this run.
        std::thread([state = shared, url = update_url, version = update_version,
                     progress = std::move(progress), result = std::move(result)] {
            const UpdateOutcome outcome = state->update(url, version, progress);
            // Cleared before the result callback, so that callback can already start another
            // update.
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

bool VersionUpdate::isConfigured(const QString &query_url, const QString &public_key)
{
    return !public_key.isEmpty() && (query_url.startsWith(QLatin1String("http://")) ||
                                     query_url.startsWith(QLatin1String("https://")));
}

QString VersionUpdate::debInstallCommand(const QString &deb_path, bool pkexec)
{
    // Paths made only of letters, digits and _./+- stay unquoted. Any other path is put in single
    // quotes with each ' written as '\'', so a/it's.deb becomes 'a/it'\''s.deb'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    QString path = deb_path;
    if (!plain.match(path).hasMatch()) {
        path = QLatin1Char('\'') + path.replace(QLatin1String("'"), QLatin1String("'\\''")) +
               QLatin1Char('\'');
    }
    return (pkexec ? QStringLiteral("pkexec apt install ") : QStringLiteral("apt install ")) + path;
}

bool VersionUpdate::isConfigured() const
{
    return isConfigured(shared->query_url, shared->public_key);
}

InstallLocation VersionUpdate::installLocation() const
{
    return shared->currentLocation();
}

void VersionUpdate::setInstallLocation(const InstallLocation &location)
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->location = location;
}

bool VersionUpdate::readyToStart() const
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    // A relative update_name resolves against the current folder before it is compared with the
    // stored absolute path.
    return !shared->runnable.isEmpty() &&
           QFileInfo(update_name).absoluteFilePath() == shared->runnable;
}

QString VersionUpdate::newVersionFolder() const
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->installed_folder;
}

bool VersionUpdate::setRunUpdate(const QStringList &carried_files)
{
    if (!readyToStart()) {
        return false;
    }
    const QString program = QFileInfo(update_name).absoluteFilePath();
    const QString new_folder = newVersionFolder();
    // The new version reads its settings from its current folder.
    QStringList carried;
    for (const QString &file : carried_files) {
        const QFileInfo from(file);
        const QString to = QDir(new_folder).filePath(from.fileName());
        // Skips anything that is not a file, and a file that already sits at its target.
        if (!from.isFile() || from.absoluteFilePath() == QFileInfo(to).absoluteFilePath()) {
            continue;
        }
        QFile::remove(to); // a file of the package by that name gives way to the user's
        if (QFile::copy(from.absoluteFilePath(), to)) {
            carried << to;
        }
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->carried = carried;
    }
    // The current folder becomes the new version's folder before the start, and is restored only
    // if the start fails.
    const QString old_folder = QDir::currentPath();
    QDir::setCurrent(new_folder);
    if (!platform::startProgram(program, new_folder)) {
        QDir::setCurrent(old_folder);
        return false;
    }
    return true;
}

// The paths are taken and cleared under the lock, and the files are removed after it is released.
void VersionUpdate::discardNewVersion()
{
    QString program;
    QStringList carried;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        program = shared->runnable;
        carried = shared->carried;
        shared->runnable.clear();
        shared->installed_folder.clear();
        shared->carried.clear();
    }
    if (program.isEmpty()) {
        return;
    }
    // Carried settings are deleted from their own list before the version's removal, so its
    // folders can end up empty.
    for (const QString &file : carried) {
        QFile::remove(file);
    }
    RemovalPlan::forVersion(program, shared->version.name).carryOut();
}

QStringList VersionUpdate::setDeleteSelf(qint64 old_pid)
{
    const InstallLocation old = installLocation();
    // With run_mode 0 or a packaged install, nothing is removed and the list is empty.
    if (old.run_mode == 0 || old.packaged) {
        return QStringList();
    }
    // The new version may lie inside the old one's folder: nothing of it goes.
    const RemovalPlan plan =
        RemovalPlan::forVersion(old.program, shared->version.name, newVersionFolder());
    if (plan.isEmpty()) {
        return QStringList();
    }
    QString script_path;
    {
        QTemporaryFile file(QDir(QDir::tempPath())
                                .filePath(shared->version.name +
                                          QStringLiteral("-remove-old-XXXXXX") +
                                          SelfDeleteScript::scriptSuffix()));
        // Auto-remove is off so the file outlives this block for the script to run; each failure
        // path deletes it explicitly.
        file.setAutoRemove(false);
        if (!file.open()) {
            return QStringList();
        }
        script_path = file.fileName();
        const std::optional<QByteArray> script = SelfDeleteScript::forThisSystem(
            plan, script_path, old_pid >= 0 ? old_pid : QCoreApplication::applicationPid());
        // An empty script (for example, a path the code page cannot write), a short write or a
        // failed flush all drop the file.
        if (!script || file.write(*script) != script->size() || !file.flush()) {
            file.remove();
            return QStringList();
        }
    }
    // Only now is the script's file closed: QTemporaryFile::close() keeps its handle, and on
    // Windows the command interpreter cannot open a file another process holds open.
    if (!platform::startSelfDelete(script_path)) {
        QFile::remove(script_path);
        return QStringList();
    }
    // The returned files are the ones the started script will delete.
    return plan.files;
}

QString VersionUpdate::trustedComment(const Version &version, int package_version)
{
    // The version's name, one space, then the version string of package_version.
    return version.name + QLatin1Char(' ') + version.calcVersionStr(package_version);
}

QString VersionUpdate::packageFileName(const Version &version, int package_version,
                                       const QString &url)
{
    // The suffix is taken from the URL's path alone. A path ending in pkg.zip gives ".zip", one
    // ending in .tar.gz gives ".gz", and a suffix with a dash or over eight characters gives none.
    const QString suffix = QFileInfo(QUrl(url).path()).suffix();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return version.getName(package_version,
                           plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString());
}

// Moves a kept package into folder under a free name. With pkg.zip taken, it tries pkg_1.zip and
// so on; a leading dot does not start a suffix, so ".hidden" becomes ".hidden_1".
QString VersionUpdate::keepPackage(const QString &package, const QString &folder,
                                   const QString &name)
{
    const QFileInfo info(package);
    const QString wanted = name.isEmpty() ? info.fileName() : name;
    const int dot = wanted.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? wanted.mid(dot) : QString();
    const QString stem = wanted.left(wanted.size() - suffix.size());
    const QDir dir(folder);
    for (int n = 0; n < 1000; ++n) {
        const QString candidate =
            n == 0 ? wanted : stem + QLatin1Char('_') + QString::number(n) + suffix;
        const QString target = dir.absoluteFilePath(candidate);
        // exists() follows links, so a dangling link is tested separately and skipped.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            continue;
        }
        // Moved only into a free name; the folder made for the download goes.
        if (QFile::rename(package, target)) {
            QDir().rmdir(info.absolutePath());
            return target;
        }
        // Only the first free name is tried: a failed rename returns an empty string instead of
        // trying the next name.
        return QString();
    }
    return QString();
}

void VersionUpdate::discardPackage(const QString &package)
{
    // An empty path means nothing was kept, so there is nothing to remove.
    if (!package.isEmpty()) {
        discardDownload(package);
    }
}
