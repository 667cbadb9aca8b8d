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
    QString file_name;
};

// Keeps the tool current: asks the update server for its version, downloads
// the package, checks its minisign signature, unpacks it, starts the new
// program and removes the old one. Shows nothing: callers get call-backs on the
// worker threads and pass them on to the GUI thread.
//
// Construct, use and destroy on one thread (the GUI thread). The worker threads
// are detached and share only internal state, so destroying the object while
// one runs is safe: the worker finishes without touching it.
class VersionUpdate
{
public:
    using ProgressCallback = std::function<void(qint64 total, qint64 received)>;
    using ResultCallback = std::function<void(int result)>; // 1, 0, -1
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

    ServerVersion getServerVersion();
    DownloadResult downloadUpdateFile(const QString &url, const ProgressCallback &progress,
                                      const QString &folder = QString());
    // Runs updateCheckThread on the detached thread "checkUpdateThread".
    void startUpdateCheck(AskCallback ask);
    // Runs versionUpdateThread on the detached thread "versionUpdateThread";
    // false when it was not started (one is already running, or no thread).
    bool startUpdate(ProgressCallback progress, ResultCallback result);
    // Starts update_name, but only when it is what the last update verified.
    void setRunUpdate();
    void setDeleteSelf();

    // The bodies of the two threads, run on the calling thread.
    void updateCheckThread(const AskCallback &ask);
    int versionUpdateThread(const ProgressCallback &progress, const ResultCallback &result);

    // Time and size limits of every transfer; set before starting a thread.
    void setLimits(const UpdateLimits &limits);

    // The package's file name: the URL's last part after its last "/" or "\".
    // "" when that part is not a plain file name in the download folder.
    static QString fileNameFromUrl(const QString &url);

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
};
