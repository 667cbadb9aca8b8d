#pragma once

#include "update/InstallLocation.h"
#include "update/UpdateLimits.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Version;

struct ServerVersion
{
    bool ok = false;
    int version = -1;
    QString url;
    QString deb_url; // the Debian package of that version, when the server offers one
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
    NotInstalled,   // verified, but no zip archive, without its program, or not unpackable
    NotStarted,     // unpacked, but the new program did not answer its self-check
    Cancelled,      // the user ended the download
    Packaged,       // installed by the package manager: never replaced by the update
};

struct UpdateOutcome
{
    // 1 installed and checked, 0 nothing usable (all of it removed), -1 verified only (what
    // was unpacked is removed again; the package waits in its download folder for the caller
    // to keep or discard it)
    int result = 0;
    UpdateFailure failure = UpdateFailure::DownloadFailed;
    QString package; // where the verified package lies (result -1, fetchVerified)
    QString reason;  // what went wrong, for NotInstalled and NotStarted
};

// Keeps the tool current: asks the update server for its version, downloads
// the package into a private download folder under a name of its own, checks
// its minisign signature and trusted comment, unpacks it into a new folder of
// its own (placed by the program's own location, never the working folder)
// with a manifest of what it wrote, has the new program check itself, starts
// it and removes the old version's files as its manifest lists them. A copy
// installed by the package manager is never replaced. Nothing is ever ended.
// Shows nothing: callers get call-backs on the worker threads and pass them on
// to the GUI thread.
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
    QString update_deb_url;  // its Debian package, when the server offers one

    // Whether a version query (an http or https URL) and the key packages are signed with
    // are both set: without them the build takes no update of its own.
    static bool isConfigured(const QString &query_url, const QString &public_key);
    // Whether this object's query and key are.
    bool isConfigured() const;
    // The command that installs a downloaded Debian package (absolute path) as administrator:
    // "pkexec apt install <path>" where pkexec exists, else "apt install <path>"; the path
    // quoted for the shell when it needs it.
    static QString debInstallCommand(const QString &deb_path, bool pkexec);

    // Where this program lives (by default this process's program, found on first use,
    // which reads dpkg's database: not at start on the GUI thread). Any thread.
    InstallLocation installLocation() const;
    // Another location (tests, before any thread starts).
    void setInstallLocation(const InstallLocation &location);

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
    // Whether the last update installed a new version that checked itself and may start.
    bool readyToStart() const;
    // The folder the last update installed the new version into ("" when none).
    QString newVersionFolder() const;
    // Starts update_name, but only when it is what the last update verified,
    // installed and checked: in its own folder, which becomes the current folder,
    // with carried_files (the user's settings files) copied into that folder.
    // False when it did not start; then the current folder stays as it was.
    bool setRunUpdate(const QStringList &carried_files = QStringList());
    // Removes the new version the last update installed, and the settings copied
    // to it, when it is not to run after all.
    void discardNewVersion();
    // Arranges the removal of the old version once process old_pid (this process
    // by default) has ended: the files its manifest lists that are unchanged, then
    // its folders that are empty; without a manifest only its program file. Nothing
    // in a development run or a packaged install. Returns what will be removed.
    QStringList setDeleteSelf(qint64 old_pid = -1);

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
    // Moves a verified package into folder under name (its own by default), or with
    // "_1", "_2", ... before the extension when that is taken; never replaces a
    // file. Returns the new path, or "" when it could not be moved (it stays).
    static QString keepPackage(const QString &package, const QString &folder,
                               const QString &name = QString());
    // Deletes a verified package nobody keeps, with the private folder it was
    // downloaded into.
    static void discardPackage(const QString &package);

    // The name a package is downloaded under: the tool's name for the version
    // with the extension of the URL's file (letters and digits only), e.g.
    // "VorlinUsbDeviceRFTool_V0.0.010.zip"; the server never picks the name.
    static QString packageFileName(const Version &version, int package_version, const QString &url);

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
};
