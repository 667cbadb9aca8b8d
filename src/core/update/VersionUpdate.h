#pragma once

#include "update/UpdateLimits.h"

#include <QString>

#include <functional>
#include <memory>

class Version;

struct ServerVersion
{
    bool ok = false;
    int version = -1;
    QString url;
};

struct DownloadResult
{
    bool ok = false;
    QString file_name; // absolute, in a private download folder; "" unless ok
    bool cancelled = false;
};

// Why an update or a download by hand came to nothing.
enum class UpdateFailure
{
    None,
    DownloadFailed, // no connection, bad answer, too slow, cannot be written
    NotAuthentic,   // signature missing or wrong, or not the announced, newer version
    NotInstalled,   // verified, but it could not be unpacked or is no zip archive
    Cancelled,      // the user ended the download
};

struct UpdateOutcome
{
    int result = 0; // 1 unpacked, 0 nothing usable (all of it removed), -1 verified only
    UpdateFailure failure = UpdateFailure::DownloadFailed;
    QString package; // where the verified package lies (result -1, fetchVerified)
};

// Keeps the tool current: asks the update server for its version, downloads
// the package into a private download folder under a name of its own, checks
// its minisign signature and trusted comment, unpacks it, starts the new
// program and removes the old one. Shows nothing: callers get call-backs on the
// worker threads and pass them on to the GUI thread.
//
// Use it from one thread (the GUI thread), except cancel(), which any thread may
// call. The worker threads are detached and share only internal state, so
// destroying the object while one runs is safe: the worker finishes without
// touching it.
class VersionUpdate
{
public:
    using ProgressCallback = std::function<void(qint64 total, qint64 received)>;
    using ResultCallback = std::function<void(const UpdateOutcome &outcome)>;
    using AskCallback = std::function<void(const QString &name)>;

    // query_url: the version query (Version::update_http_url in the product);
    // public_key: the maker's minisign public key (the build setting in the
    // product). Without a valid key no package ever passes verification.
    VersionUpdate(const Version &version, QString query_url, QString public_key);
    ~VersionUpdate();
    VersionUpdate(const VersionUpdate &) = delete;
    VersionUpdate &operator=(const VersionUpdate &) = delete;

    // Written by the worker threads before they call back; read them on the
    // owning thread after the call-back has arrived there.
    QString update_url;
    QString update_name;
    int update_version = -1; // the version the version file announced

    ServerVersion getServerVersion();
    // Downloads url into a fresh private folder as file_name. A failed or
    // cancelled download removes what it wrote, the folder included.
    DownloadResult downloadUpdateFile(const QString &url, const ProgressCallback &progress,
                                      const QString &file_name);
    // Downloads the package that the version file announced as version and
    // verifies it; only a verified package stays (failure None, package set).
    UpdateOutcome fetchVerified(const QString &url, int version, const ProgressCallback &progress);
    // Runs updateCheckThread on the detached thread "checkUpdateThread".
    void startUpdateCheck(AskCallback ask);
    // Runs versionUpdateThread on the detached thread "versionUpdateThread";
    // false when it was not started (one is already running, or no thread).
    bool startUpdate(ProgressCallback progress, ResultCallback result);
    // Any thread: ends the running download at once; it removes what it wrote.
    void cancel();
    // Starts update_name, but only when it is what the last update verified and
    // unpacked: in its own folder, which becomes the current folder, with the
    // settings file of the current folder carried over. False when it did not
    // start; then the current folder stays as it was.
    bool setRunUpdate();
    void setDeleteSelf();

    // The bodies of the two threads, run on the calling thread.
    void updateCheckThread(const AskCallback &ask);
    UpdateOutcome versionUpdateThread(const ProgressCallback &progress,
                                      const ResultCallback &result);

    // Time and size limits of every transfer; set before starting a thread.
    void setLimits(const UpdateLimits &limits);
    // The folder in which private download folders are made (the system's
    // temporary folder by default); set before starting a thread.
    void setDownloadRoot(const QString &folder);

    // The trusted comment a package of that version must be signed with,
    // "VorlinUsbDeviceRFTool 0.0.010".
    static QString trustedComment(const Version &version, int package_version);
    // Moves a verified package into folder under its own name, or with "_1",
    // "_2", ... before the extension when that is taken; never replaces a file.
    // Returns the new path, or "" when it could not be moved (it stays).
    static QString keepPackage(const QString &package, const QString &folder);

    // The name a package is downloaded under: the tool's name for the version
    // with the extension of the URL's file (letters and digits only), e.g.
    // "VorlinUsbDeviceRFTool_V0.0.010.zip"; the server never picks the name.
    static QString packageFileName(const Version &version, int package_version, const QString &url);

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
};
