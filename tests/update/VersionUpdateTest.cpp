/*
 * Drives VersionUpdate end to end against a local HTTP server: reading the server's version file,
 * downloading under progress, size and speed limits, checking the package's signature and
 * announced version, unpacking beside the installed version, and starting the new program. The
 * fixture builds a temporary tree: the old version's folder under out, a working folder made
 * current for each test, and a download root dl. makeUpdate points every VersionUpdate at these
 * folders. publish places a package, its optional signature and a version file on the server, and
 * the path prefixes in the cases (redirect, charset, status, missing or bad length, truncation,
 * stall) choose how the server answers. Most tests end by checking that dl, the working folder and
 * out hold nothing unexpected.
 */
#include "update/VersionUpdate.h"
#include "Mailbox.h"
#include "SuiteHttpServer.h"
#include "TestSigner.h"
#include "ZipFixture.h"
#include "update/InstallManifest.h"
#include "update/SlowTransferCheck.h"
#include "version/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::pair<qint64, qint64>>;
using Entries = std::vector<std::pair<QString, QByteArray>>;

// This is the folder and package name expected for the announced version 10000, while kOldName
// names the installed version's folder. PackageNameIsTheToolsWhateverTheUrlSays shows this name
// comes from the version, not from the URL.
const QString kNewName = QStringLiteral("VorlinUsbDeviceRFTool_V0.0.010");
const QString kOldName = QStringLiteral("VorlinUsbDeviceRFTool_V0.0.009");
const QString kProgram = QStringLiteral("VorlinUsbDeviceRFTool"); // the Linux program
const QString kSettings = QStringLiteral("VorlinUsbDeviceRFTool.temp");
// This comment is signed into every good signature. UnverifiedPackageIsDeletedAndNeverUnpacked
// shows that a comment naming another product or version, or no product, is refused.
const QByteArray kComment = "VorlinUsbDeviceRFTool 0.0.010"; // signs version 10000
// A new program that answers its self-check as version 10000 and does nothing else.
const QByteArray kNewProgram = "#!/bin/sh\n"
                               "[ \"$1\" = --self-check ] && echo 'VorlinUsbDeviceRFTool 0.0.010'\n"
                               "exit 0\n";

// Returns empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes come from a seeded mt19937, so the same seed gives the same data in every run and a
// download can be compared byte for byte.
QByteArray noise(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char &b : bytes) {
        b = char(random() & 0xff);
    }
    return bytes;
}

// Flips bit 0x40 of byte 30 in the decoded second line and re-encodes it, so the text stays well
// formed and only verification can reject it. It needs at least two lines, and the second line
// must decode to more than 30 bytes.
QByteArray flipSignatureByte(const QByteArray &sig)
{
    QList<QByteArray> lines = sig.split('\n');
    QByteArray raw = QByteArray::fromBase64(lines[1]);
    raw[30] = char(raw[30] ^ 0x40);
    lines[1] = raw.toBase64();
    return lines.join('\n');
}

} // namespace

class VersionUpdateTest : public SuiteHttpServer<>
{
protected:
    // old_cwd is saved before the current folder moves to work, so TearDown can restore it before
    // the QTemporaryDir member removes the tree.
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << "the update tests need python3 for their HTTP server";
        // The installed old version, a folder program, in "out"; started from "work".
        ASSERT_TRUE(QDir(tmp.path()).mkpath("out/" + kOldName + "/res"));
        ASSERT_TRUE(QDir(tmp.path()).mkpath("work"));
        ASSERT_TRUE(QDir(tmp.path()).mkpath("dl"));
        // Opening for writing creates the old program as an empty file, and makeUpdate's
        // InstallLocation::ofProgram locates the install from that file.
        QFile program(outPath(kOldName + "/" + kProgram));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        old_cwd = QDir::currentPath();
        QDir::setCurrent(tmp.filePath("work"));
    }
    void TearDown() override { QDir::setCurrent(old_cwd); }

    // The local server answers at once: anything slower than 100 kB/s for a
    // second has stalled, so a stall test takes a second, not the product's 15.
    static UpdateLimits fastLimits()
    {
        UpdateLimits limits;
        limits.connect_timeout_ms = 2000;
        limits.low_speed_bytes = 100000;
        limits.low_speed_time_s = 1;
        return limits;
    }

    std::unique_ptr<VersionUpdate> makeUpdate(const QString &query_url,
                                              const QString &key = QString())
    {
        // Every update downloads below dl and installs beside the old version's folder, so results
        // never land in the working folder.
        auto update = std::make_unique<VersionUpdate>(version, query_url, key);
        update->setLimits(fastLimits());
        update->setDownloadRoot(tmp.filePath("dl"));
        update->setInstallLocation(InstallLocation::ofProgram(outPath(kOldName + "/" + kProgram)));
        return update;
    }

    QByteArray zipBytes(const Entries &entries, const QStringList &executables = QStringList())
    {
        // The zip exists on disk only while it is read back, so no stray file is left in the
        // temporary tree for later directory scans.
        const QString path = tmp.filePath("made.zip");
        EXPECT_TRUE(makeZip(path, entries, executables));
        const QByteArray bytes = readAll(path);
        QFile::remove(path);
        return bytes;
    }

    // Puts a package (and its signature, unless empty) on the server with a
    // version file announcing it as version 10000; returns the query URL.
    static QString publish(const QString &name, const QByteArray &package,
                           const QByteArray &signature)
    {
        server->put(name, package);
        if (!signature.isEmpty()) {
            server->put(name + ".minisig", signature);
        }
        // The version file is named ver_ plus the package name and always announces 10000, with a
        // fileurl pointing at the package served under /f/.
        server->put("ver_" + name, "version=10000\nfileurl=" + server->url("/f/" + name).toUtf8());
        return server->url("/f/ver_" + name);
    }

    // The Linux package: the program without extension, executable, in one folder.
    QByteArray programPackage(const QString &folder, const QByteArray &program = kNewProgram)
    {
        // The program entry is listed among the executables, which gives it the execute bit that
        // UpdateOnWorkerThreadsUnpacksVerifiedPackage checks; help.txt gets none.
        return zipBytes({{folder + "/", {}},
                         {folder + "/" + kProgram, program},
                         {folder + "/res/file/help.txt", "help"}},
                        {folder + "/" + kProgram});
    }

    // What the private download folders hold now.
    QStringList downloads() const
    {
        QStringList found;
        // Entries are listed recursively, hidden ones included, as paths relative to dl, so an
        // empty list means every private download folder and partial file is gone.
        QDirIterator it(tmp.filePath("dl"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found << QDir(tmp.filePath("dl")).relativeFilePath(it.next());
        }
        return found;
    }

    QString outPath(const QString &name) const { return tmp.filePath("out/" + name); }
    // What lies beside the old version's folder, hidden entries included.
    QStringList outEntries() const
    {
        return QDir(tmp.filePath("out"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // This is the running version, which the cases treat as 9000: an announced 9000 is not
    // offered, while 9001 is.
    const Version version;
    const TestSigner signer;
    QTemporaryDir tmp;
    QString old_cwd;
};

TEST_F(VersionUpdateTest, ServerVersionFollowsStatusCharsetAndSizeLimit)
{
    // The latin and gbk files hold bytes that decode to the expected URLs only under the charset
    // named by the /cs/ prefix.
    server->put("ver_plain.txt", "version=10000\nfileurl=http://h/p.zip\n");
    server->put("ver_latin.txt", "version=10001\nfileurl=http://h/caf\xe9.zip\n");
    server->put("ver_gbk.txt", "version=10002\nfileurl=http://h/\xb2\xe2\xca\xd4.zip\n");
    server->put("ver_binary.bin", noise(64 * 1024, 7));
    // The body is over 1 MiB, which the version check must refuse rather than parse.
    server->put("ver_huge.txt", "version=1\nfileurl=u\n" + QByteArray(1 << 20, 'a'));
    struct Expected
    {
        bool ok;
        int version;
        QString url;
    };
    struct Case
    {
        const char *name;
        QString url;
        Expected expected;
    };
    // ok means the answer was fetched over http. A binary answer is still ok but has version -1,
    // while 404, 500, an unreachable port, a non-URL and a file: URL all fail.
    const Case cases[] = {
        {"plain", server->url("/f/ver_plain.txt"), {true, 10000, "http://h/p.zip"}},
        {"with the product's query",
         server->url("/f/ver_plain.txt?api=1&name=x&ini=1"),
         {true, 10000, "http://h/p.zip"}},
        {"after a redirect",
         server->url("/redirect/f/ver_plain.txt"),
         {true, 10000, "http://h/p.zip"}},
        {"latin-1",
         server->url("/cs/iso-8859-1/ver_latin.txt"),
         {true, 10001, QStringLiteral("http://h/café.zip")}},
        {"gbk",
         server->url("/cs/gbk/ver_gbk.txt"),
         {true, 10002, QStringLiteral("http://h/测试.zip")}},
        {"binary answer", server->url("/f/ver_binary.bin"), {true, -1, ""}},
        {"answer over 1 MiB", server->url("/f/ver_huge.txt"), {false, -1, ""}},
        {"404", server->url("/f/ver_missing.txt"), {false, -1, ""}},
        {"500", server->url("/status/500/x"), {false, -1, ""}},
        {"server down", "http://127.0.0.1:1/version.php", {false, -1, ""}},
        {"bad address", "not a url at all", {false, -1, ""}},
        {"no http", "file:///etc/hostname", {false, -1, ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ServerVersion got = makeUpdate(c.url)->getServerVersion();
        EXPECT_EQ(got.ok, c.expected.ok);
        EXPECT_EQ(got.version, c.expected.version);
        EXPECT_EQ(got.url, c.expected.url);
    }
}

TEST_F(VersionUpdateTest, PackageNameIsTheToolsWhateverTheUrlSays)
{
    // Whatever the URL, the name is kNewName for version 10000. Only a plain suffix of the last
    // path segment is kept, case and all, so .ZIP survives without its query, while a folder, ..,
    // encoded slashes or a space add nothing.
    const std::pair<const char *, const char *> cases[] = {
        {"http://h/a/b/pkg.zip", ".zip"},
        {"http://h/pkg.ZIP?x=1", ".ZIP"},
        {"http://h/VorlinUsbDeviceRFTool", ""},
        {"http://h/VorlinUsbDeviceRFTool.temp", ".temp"},
        {"http://h/dir/", ""},
        {"http://h/..", ""},
        {"http://h/pkg.zip%2F..%2F..%2Fx", ""},
        {"http://h/pkg.zi p", ""},
        {"", ""},
    };
    for (const auto &[url, suffix] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(VersionUpdate::packageFileName(version, 10000, QString::fromUtf8(url)),
                  kNewName + suffix);
    }
}

TEST_F(VersionUpdateTest, DownloadRechunksTo1024AndReportsEveryChunk)
{
    const QByteArray data = noise(100000, 1);
    server->put("dl_big.bin", data);
    Calls calls;
    // An empty query URL is enough here, because downloadUpdateFile is called directly and the
    // version check is never used.
    const DownloadResult got = makeUpdate(QString())->downloadUpdateFile(
        server->url("/f/dl_big.bin"),
        [&](qint64 total, qint64 received) { calls.emplace_back(total, received); }, "pkg.bin");
    EXPECT_TRUE(got.ok);
    // In a private folder of its own below the download root, under the name given.
    EXPECT_EQ(QFileInfo(got.file_name).fileName(), "pkg.bin");
    // The parent of the file's folder must be dl itself, so the download sits in one private
    // folder directly under the root.
    EXPECT_EQ(QFileInfo(QFileInfo(got.file_name).absolutePath()).absolutePath(),
              QFileInfo(tmp.filePath("dl")).absoluteFilePath());
    EXPECT_EQ(readAll(got.file_name), data);
    // The working folder stays empty, so nothing is written relative to the current directory.
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    Calls expected;
    // For 100000 bytes the reports come at 1024, 2048, ... 99328 (97 calls). One final (100000,
    // 100000) report then covers the 672-byte tail, for 98 calls in all.
    for (qint64 received = 1024; received < data.size(); received += 1024) {
        expected.emplace_back(data.size(), received);
    }
    expected.emplace_back(data.size(), data.size());
    EXPECT_EQ(calls, expected);
}

TEST_F(VersionUpdateTest, FileUrlNamingUserFilesLeavesThemIntact)
{
    // Files the user owns, in the working folder and beside it, named by the fileurl.
    const QString running = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QByteArray running_bytes = readAll(QCoreApplication::applicationFilePath());
    ASSERT_FALSE(running_bytes.isEmpty());
    // Each name is both a user file and the fileurl's last segment. Each file is written in the
    // working folder and beside the old version, so a download saved under its URL name would
    // overwrite it.
    const std::pair<QString, QByteArray> owned[] = {
        {running, "the running program"},
        {"mine.ini", "LANGUAGE=1\n"},
        {kSettings, "USB_VID=1234\n"},
    };
    for (const auto &[name, data] : owned) {
        for (const QString &path : {name, outPath(name)}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(data);
        }
    }
    // The package holds only x.txt and no program folder, so even a verified copy cannot be
    // installed.
    const QByteArray package = zipBytes({{"x.txt", "x"}});
    for (const auto &[name, data] : owned) {
        for (const bool signed_well : {false, true}) {
            SCOPED_TRACE((name + (signed_well ? " signed" : " unsigned")).toStdString());
            // publish serves the package under the user file's own name, and serves the signature
            // only when signed_well.
            const auto update = makeUpdate(
                publish(name, package, signed_well ? signer.sign(package, kComment) : QByteArray()),
                signer.publicKey());
            update->updateCheckThread({});
            const UpdateOutcome got = update->versionUpdateThread({}, {});
            for (const QString &path : {name, outPath(name)}) {
                EXPECT_EQ(readAll(path), data) << path.toStdString();
            }
            // The real running binary must also be untouched, not just the same-named copy written
            // in the working folder.
            EXPECT_EQ(readAll(QCoreApplication::applicationFilePath()), running_bytes);
            if (signed_well) {
                // Verified but no zip by name: kept in its download folder, nowhere else.
                EXPECT_EQ(got.result, -1);
                EXPECT_EQ(got.failure, UpdateFailure::NotInstalled);
                EXPECT_TRUE(got.package.startsWith(tmp.filePath("dl/")));
                EXPECT_EQ(readAll(got.package), package);
                // Removing the kept folder lets the downloads() check below hold in both rounds.
                QDir(QFileInfo(got.package).absolutePath()).removeRecursively();
            } else {
                // Result 0 is a failure before install, while 1 is success and -1 is a verified
                // package left uninstalled.
                EXPECT_EQ(got.result, 0);
                EXPECT_EQ(got.failure, UpdateFailure::NotAuthentic);
            }
            EXPECT_EQ(downloads(), QStringList());
        }
    }
}

TEST_F(VersionUpdateTest, FailedDownloadLeavesNoFile)
{
    server->put("dl_fail.bin", noise(50000, 2));
    struct Case
    {
        const char *name;
        QString url;
        qint64 max_package_bytes;
    };
    // The default limit comes from UpdateLimits, so only the 49999 case is limited below the 50000
    // bytes served.
    const qint64 unlimited = UpdateLimits().max_package_bytes;
    const Case cases[] = {
        {"404", server->url("/f/dl_missing.bin"), unlimited},
        {"500", server->url("/status/500/dl_fail.bin"), unlimited},
        {"no content-length", server->url("/nolen/dl_fail.bin"), unlimited},
        {"content-length not a number", server->url("/badlen/dl_fail.bin"), unlimited},
        {"cut short", server->url("/trunc/dl_fail.bin"), unlimited},
        {"stalled", server->url("/stall/dl_fail.bin"), unlimited},
        {"larger than allowed", server->url("/f/dl_fail.bin"), 49999},
        {"server down", "http://127.0.0.1:1/dl_fail.bin", unlimited},
        {"empty url", "", unlimited},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto update = makeUpdate(QString());
        // Each case gets fresh fast limits, so the stalled transfer ends in about a second instead
        // of lasting through the server's 30 s of silence.
        UpdateLimits limits = fastLimits();
        limits.max_package_bytes = c.max_package_bytes;
        update->setLimits(limits);
        QElapsedTimer timer;
        timer.start();
        const DownloadResult got = update->downloadUpdateFile(c.url, {}, "pkg.bin");
        EXPECT_LT(timer.elapsed(), 20000); // the server stalls for 30 s
        EXPECT_FALSE(got.ok);
        EXPECT_FALSE(got.cancelled);
        EXPECT_EQ(got.file_name, QString());
        EXPECT_EQ(downloads(), QStringList());
        EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
        // A failed download must leave out holding only the old version's folder.
        EXPECT_EQ(outEntries(), QStringList{kOldName});
    }
}

TEST_F(VersionUpdateTest, CheckAsksOnlyForNewerVersion)
{
    struct Case
    {
        const char *name;
        QByteArray file; // empty: no version file on the server
        const char *asked;
    };
    // The running version is 9000, so only 9001 and above ask. A missing file (the empty row) or a
    // missing version line asks nothing.
    const Case cases[] = {
        {"lower", "version=8999\nfileurl=u\n", nullptr},
        {"equal", "version = 9000\nfileurl=u\n", nullptr},
        {"no version", "fileurl=u\n", nullptr},
        {"no version file", "", nullptr},
        {"newer by one", "version=9001\nfileurl=u\n", "VorlinUsbDeviceRFTool_V0.0.009.001"},
        {"newer without url", "version=10000\n", "VorlinUsbDeviceRFTool_V0.0.010"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file name, so the empty row really finds no file on the server.
        const QString name = QStringLiteral("check_%1.txt").arg(index++);
        if (!c.file.isEmpty()) {
            server->put(name, c.file);
        }
        auto update = makeUpdate(server->url("/f/" + name));
        QStringList asked;
        update->updateCheckThread([&](const QString &n) { asked << n; });
        if (c.asked == nullptr) {
            EXPECT_EQ(asked, QStringList());
            EXPECT_EQ(update->update_name, QString());
        } else {
            EXPECT_EQ(asked, QStringList{c.asked});
            // After the check, update_name carries .exe on every platform, unlike the name passed
            // to the callback.
            EXPECT_EQ(update->update_name, QString(c.asked) + ".exe");
            EXPECT_EQ(update->update_url, c.file.contains("fileurl") ? "u" : "");
            // Both newer rows start with version= (8 characters) and no blanks, so mid(8, ...)
            // cuts out 9001 or 10000.
            EXPECT_EQ(update->update_version, c.file.mid(8, c.file.indexOf('\n') - 8).toInt());
            // With no fileurl the announced package cannot be fetched, so the update fails as
            // DownloadFailed instead of going on.
            if (update->update_url.isEmpty()) {
                const UpdateOutcome got = update->versionUpdateThread({}, {});
                EXPECT_EQ(got.result, 0);
                EXPECT_EQ(got.failure, UpdateFailure::DownloadFailed);
            }
        }
    }
}

TEST_F(VersionUpdateTest, UpdateOnWorkerThreadsUnpacksVerifiedPackage)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "its new program is a shell script; UpdateEndToEnd updates to a real Windows program";
#endif
    const QByteArray zip = programPackage(kNewName);
    const auto update =
        makeUpdate(publish("full.zip", zip, signer.sign(zip, kComment)), signer.publicKey());

    // The callback records its thread id, because the check must run on a thread other than the
    // test's.
    Mailbox<std::pair<QString, std::thread::id>> asked;
    update->startUpdateCheck([&](const QString &name) {
        asked.put({name, std::this_thread::get_id()});
    });
    const auto ask = asked.take(10000);
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->first, kNewName);
    EXPECT_NE(ask->second, std::this_thread::get_id());
    EXPECT_EQ(update->update_url, server->url("/f/full.zip"));

    Calls calls;
    Mailbox<UpdateOutcome> result;
    // startUpdate returns true when it starts the worker. The outcome arrives through the second
    // callback, which puts it in the mailbox.
    ASSERT_TRUE(update->startUpdate(
        [&](qint64 total, qint64 received) { calls.emplace_back(total, received); },
        [&](const UpdateOutcome &r) { result.put(r); }));
    const auto got = result.take(20000);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->result, 1);
    EXPECT_EQ(got->failure, UpdateFailure::None);
    // Beside the old version's folder, found from the program, not the working folder.
    const QString program = outPath(kNewName + "/" + kProgram);
    // After success, update_name holds the new program's full path beside the old folder in out,
    // not a name in the working folder.
    EXPECT_EQ(update->update_name, program);
    EXPECT_TRUE(update->readyToStart());
    EXPECT_EQ(update->newVersionFolder(), outPath(kNewName));
    EXPECT_EQ(readAll(program), kNewProgram);
    // The execute bit came from the archive's Unix attributes; other files get none.
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_FALSE(QFileInfo(outPath(kNewName + "/res/file/help.txt")).isExecutable());
    EXPECT_EQ(readAll(outPath(kNewName + "/res/file/help.txt")), "help");
    // Every file it wrote is named in the new version's manifest.
    const std::optional<InstallManifest> manifest =
        InstallManifest::read(outPath(kNewName), version.name);
    ASSERT_TRUE(manifest);
    // Both written files appear, the program and help.txt, checked against the manifest read under
    // the running version's name.
    EXPECT_EQ(manifest->unchangedFiles(outPath(kNewName)),
              QStringList(
                  {outPath(kNewName + "/" + kProgram), outPath(kNewName + "/res/file/help.txt")}));
    EXPECT_EQ(outEntries(), QStringList({kOldName, kNewName}));
    EXPECT_EQ(downloads(), QStringList());
    ASSERT_FALSE(calls.empty());
    // The last progress report covers the whole package.
    EXPECT_EQ(calls.back(), std::make_pair(qint64(zip.size()), qint64(zip.size())));
}

TEST_F(VersionUpdateTest, UnverifiedPackageIsDeletedAndNeverUnpacked)
{
    const QByteArray zip = programPackage(kNewName);
    const QByteArray good = signer.sign(zip, kComment);
    const QByteArray older = programPackage("VorlinUsbDeviceRFTool_V0.0.009.500");
    struct Case
    {
        const char *name;
        QByteArray package;
        QByteArray signature; // empty: none on the server
        QString key;
        int announced;
    };
    // Each row fails verification for its own reason. This includes validly signed packages whose
    // signed comment or announced version does not fit: an announced 9000 is not newer than the
    // running version.
    const Case cases[] = {
        {"no signature", zip, QByteArray(), signer.publicKey(), 10000},
        {"malformed signature", zip, "not a signature\n", signer.publicKey(), 10000},
        {"package changed after signing", zip, signer.sign(zip + "x", kComment), signer.publicKey(),
         10000},
        {"signature changed", zip, flipSignatureByte(good), signer.publicKey(), 10000},
        {"signed with another key", zip, TestSigner().sign(zip, kComment), signer.publicKey(),
         10000},
        {"legacy signature", zip, signer.sign(zip, kComment, false), signer.publicKey(), 10000},
        {"no public key configured", zip, good, QString(), 10000},
        // Validly signed, but not what the version file announced.
        {"older package, validly signed as older", older,
         signer.sign(older, "VorlinUsbDeviceRFTool 0.0.009.500"), signer.publicKey(), 10000},
        {"comment names another version", zip, signer.sign(zip, "VorlinUsbDeviceRFTool 0.0.011"),
         signer.publicKey(), 10000},
        {"comment names another product", zip, signer.sign(zip, "OtherTool 0.0.010"),
         signer.publicKey(), 10000},
        {"comment without product", zip, signer.sign(zip, "0.0.010"), signer.publicKey(), 10000},
        {"default minisign comment", zip, signer.sign(zip), signer.publicKey(), 10000},
        {"announced version not newer", zip, signer.sign(zip, "VorlinUsbDeviceRFTool 0.0.009"),
         signer.publicKey(), 9000},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("bad_%1.zip").arg(index++);
        publish(name, c.package, c.signature);
        // The check is skipped: url and announced version are set directly, so only download and
        // verification run.
        const auto update = makeUpdate(QString(), c.key);
        update->update_url = server->url("/f/" + name);
        update->update_version = c.announced;
        UpdateOutcome reported;
        // 99 is outside the results in use, so the checks below see whether the callback ran and
        // reported 0.
        reported.result = 99;
        const UpdateOutcome got =
            update->versionUpdateThread({}, [&](const UpdateOutcome &r) { reported = r; });
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.failure, UpdateFailure::NotAuthentic);
        EXPECT_EQ(reported.result, 0);
        EXPECT_EQ(downloads(), QStringList());
        EXPECT_EQ(outEntries(), QStringList{kOldName});

        // Whatever lies under the announced name was not verified: not started.
        update->update_name = tmp.filePath("work/" + kProgram);
        QFile(update->update_name).open(QIODevice::WriteOnly);
        EXPECT_FALSE(update->setRunUpdate());
        EXPECT_EQ(QDir::currentPath(), tmp.filePath("work"));
        QFile::remove(update->update_name);
    }
}

TEST_F(VersionUpdateTest, HostileEntryNamesStayInsideTheNewFolder)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "its new program is a shell script; UpdateEndToEnd updates to a real Windows program";
#endif
    // The program at the top level: the whole package goes into a folder of the new name.
    const Entries entries = {{kProgram, kNewProgram},
                             {"../escape_up.txt", "x"},
                             {"/escape_abs.txt", "x"},
                             {"tool/../../escape_mid.txt", "x"},
                             {"..\\escape_back.txt", "x"}};
    // The entry names climb out with a leading .., an absolute path, a mid-path .. and a
    // backslash, and only the program is marked executable.
    const QByteArray zip = zipBytes(entries, {kProgram});
    const auto update =
        makeUpdate(publish("hostile.zip", zip, signer.sign(zip, kComment)), signer.publicKey());
    // The check fills update_url and update_version from the published version file before the
    // update runs.
    update->updateCheckThread({});
    EXPECT_EQ(update->versionUpdateThread({}, {}).result, 1);
    EXPECT_EQ(update->update_name, outPath(kNewName + "/" + kProgram));

    // Any file named escape_ anywhere in the temporary tree must lie inside the new folder; a
    // hostile entry that was never written passes this loop.
    QDirIterator it(tmp.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("escape_")) {
            EXPECT_TRUE(path.startsWith(outPath(kNewName + "/"))) << path.toStdString();
        }
    }
    // The absolute entry must not have been written at the filesystem root.
    EXPECT_FALSE(QFile::exists("/escape_abs.txt"));
}

TEST_F(VersionUpdateTest, WorkersOutliveTheObject)
{
    server->put("gone.txt", "version=10000\nfileurl=u\n");
    server->put("slow.bin", noise(4000, 4));

    Mailbox<QString> asked;
    // The VersionUpdate is a temporary, destroyed at the end of this statement right after the
    // check starts, yet the name must still arrive.
    makeUpdate(server->url("/f/gone.txt"))->startUpdateCheck([&](const QString &n) {
        asked.put(n);
    });
    EXPECT_EQ(asked.take(10000), std::optional<QString>(kNewName));

    Mailbox<int> result;
    auto update = makeUpdate(QString());
    update->update_url = server->url("/stall/slow.bin");
    ASSERT_TRUE(update->startUpdate({}, [&](const UpdateOutcome &r) { result.put(r.result); }));
    // A second start while one update is running is refused.
    EXPECT_FALSE(update->startUpdate({}, {}));
    // The object is destroyed mid-download, yet the worker still delivers result 0 within 15 s
    // once the stalled transfer fails.
    update.reset();
    EXPECT_EQ(result.take(15000), std::optional<int>(0));
}

TEST_F(VersionUpdateTest, CancelEndsTheDownloadAtOnceAndRemovesIt)
{
    server->put("cancel.bin", noise(200000, 5));
    auto update = makeUpdate(QString());
    // Neither time limit may end the stalled transfer: only Cancel.
    UpdateLimits limits = fastLimits();
    // A value of zero turns off both the speed check and the rate floor, as SlowTransferCheck with
    // a floor of 0 shows.
    limits.low_speed_bytes = 0;
    limits.min_average_bytes_per_s = 0;
    update->setLimits(limits);
    update->update_url = server->url("/stall/cancel.bin");
    // update_version is set by hand because the check is skipped, and update_url points at the
    // stalling path.
    update->update_version = 10000;
    Mailbox<qint64> progress;
    Mailbox<UpdateOutcome> result;
    ASSERT_TRUE(update->startUpdate([&](qint64, qint64 received) { progress.put(received); },
                                    [&](const UpdateOutcome &r) { result.put(r); }));
    ASSERT_TRUE(progress.take(20000)); // part of the package is on disk
    EXPECT_EQ(downloads().size(), 2);  // the private folder and the partial file
    QElapsedTimer timer;
    timer.start();
    // cancel is called from the test thread while the worker waits on the silent server.
    update->cancel();
    const auto got = result.take(25000);
    ASSERT_TRUE(got);
    EXPECT_LT(timer.elapsed(), 25000); // the server stays silent for 30 s
    EXPECT_EQ(got->result, 0);
    EXPECT_EQ(got->failure, UpdateFailure::Cancelled);
    EXPECT_EQ(downloads(), QStringList());
    EXPECT_EQ(outEntries(), QStringList{kOldName});
}

TEST_F(VersionUpdateTest, DownloadBelowTheRateFloorEnds)
{
    server->put("trickle.bin", noise(200000, 6));
    auto update = makeUpdate(QString());
    UpdateLimits limits = fastLimits();
    limits.low_speed_bytes = 0; // libcurl's own check off: the floor alone decides
    // The floor is 100000 B/s averaged over a 1000 ms window, so a stalled transfer gains too few
    // bytes in a window and is ended.
    limits.min_average_bytes_per_s = 100000;
    limits.slow_window_ms = 1000;
    update->setLimits(limits);
    QElapsedTimer timer;
    timer.start();
    const DownloadResult got =
        update->downloadUpdateFile(server->url("/stall/trickle.bin"), {}, "pkg.bin");
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(got.cancelled);
    EXPECT_EQ(downloads(), QStringList());
}

TEST(SlowTransferCheckTest, AverageOverTheWindowDecides)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<qint64, qint64>> samples; // (ms, received)
        bool keeps_going;                               // after the last sample
    };
    // Floor 1000 B/s over 30 s: 30000 bytes per window.
    const Case cases[] = {
        {"nothing yet, window not full", {{0, 0}, {29000, 0}}, true},
        {"nothing for a whole window", {{0, 0}, {30000, 0}}, false},
        {"just the floor", {{0, 0}, {30000, 30000}}, true},
        {"just below", {{0, 0}, {30000, 29999}}, false},
        {"one burst keeps the average up", {{0, 0}, {1000, 60000}, {30000, 60000}}, true},
        {"fast start, then a trickle",
         {{0, 0}, {1000, 1000000}, {31000, 1000100}, {61000, 1000200}},
         false},
        {"steady 2 kB/s", {{0, 0}, {15000, 30000}, {30000, 60000}, {45000, 90000}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The floor is 1000 B/s over a 30000 ms window. going keeps only the answer for the last
        // sample, so each row is judged at its final sample: in the trickle row, 100 bytes between
        // 31000 and 61000 ms fall far below 30000.
        SlowTransferCheck check(1000, 30000);
        bool going = true;
        for (const auto &[ms, received] : c.samples) {
            going = check.keepGoing(ms, received);
        }
        EXPECT_EQ(going, c.keeps_going);
    }
    // A floor of 0 never stops a transfer, even after 100 s with nothing received.
    SlowTransferCheck off(0, 30000);
    EXPECT_TRUE(off.keepGoing(0, 0));
    EXPECT_TRUE(off.keepGoing(100000, 0));
}

TEST_F(VersionUpdateTest, DownloadByHandKeepsOnlyVerifiedPackagesUnderFreeNames)
{
    const QByteArray zip = programPackage(kNewName);
    publish("hand.zip", zip, signer.sign(zip, kComment));
    // tampered.zip serves the package with one byte added, under the signature of the untouched
    // package.
    publish("tampered.zip", zip + "x", signer.sign(zip, kComment));
    const QString work = QDir::currentPath();
    const auto update = makeUpdate(QString(), signer.publicKey());

    // fetchVerified downloads and verifies without the check or an install. A refused package
    // leaves no path and nothing in dl.
    const UpdateOutcome refused = update->fetchVerified(server->url("/f/tampered.zip"), 10000, {});
    EXPECT_EQ(refused.failure, UpdateFailure::NotAuthentic);
    EXPECT_EQ(refused.package, QString());
    EXPECT_EQ(downloads(), QStringList());

    // An existing file of the package's name stays; the package takes the next free name.
    QFile existing(kNewName + ".zip");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    QStringList kept;
    for (int i = 0; i < 2; ++i) {
        const UpdateOutcome got = update->fetchVerified(server->url("/f/hand.zip"), 10000, {});
        ASSERT_EQ(got.failure, UpdateFailure::None);
        // keepPackage moves the package out of dl into work under the first free name: _1 because
        // kNewName.zip exists, then _2 because _1 now does.
        kept << VersionUpdate::keepPackage(got.package, work);
    }
    EXPECT_EQ(kept,
              (QStringList{work + "/" + kNewName + "_1.zip", work + "/" + kNewName + "_2.zip"}));
    EXPECT_EQ(readAll(kNewName + ".zip"), "mine");
    EXPECT_EQ(readAll(kept[0]), zip);
    EXPECT_EQ(readAll(kept[1]), zip);
    EXPECT_EQ(downloads(), QStringList());
}

// The whole Linux flow: the signed package's program is a script that answers its self-check
// and, when started for real, records where it started and which settings it found there.
TEST_F(VersionUpdateTest, NewVersionStartsWithTheUsersSettings)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "its new program is a shell script; UpdateEndToEnd updates to a real Windows program";
#endif
    // The self-check branch prints the version and exits before writing anything. A real start
    // writes started.tmp and then renames it, so the marker appears only when complete.
    const QByteArray script = "#!/bin/sh\n"
                              "if [ \"$1\" = --self-check ]; then\n"
                              "    echo 'VorlinUsbDeviceRFTool 0.0.010'; exit 0\n"
                              "fi\n"
                              "pwd > started.tmp\n"
                              "cat VorlinUsbDeviceRFTool.temp my.limits >> started.tmp\n"
                              "mv started.tmp started.txt\n";
    const QByteArray settings = "USB_VID=1234\nLANGUAGE=1\n";
    const QByteArray limits = "LIMIT_TX_END_REPORT=1\n";
    // The settings and limits files go in the working folder, where the old version would have
    // found them.
    for (const auto &[name, data] :
         {std::pair(kSettings, settings), std::pair(QString("my.limits"), limits)}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    const QByteArray zip = programPackage(kNewName, script);
    const auto update =
        makeUpdate(publish("e2e.zip", zip, signer.sign(zip, kComment)), signer.publicKey());
    update->updateCheckThread({});
    ASSERT_EQ(update->versionUpdateThread({}, {}).result, 1);
    EXPECT_FALSE(QFile::exists(outPath(kNewName + "/started.txt"))) << "the self-check ran it";
    // The carried files are a name relative to the working folder, an absolute path, and a missing
    // file, which must be skipped without creating it.
    ASSERT_TRUE(update->setRunUpdate({kSettings, tmp.filePath("work/my.limits"), "absent.sweep"}));
    const QString folder = outPath(kNewName);
    // setRunUpdate moves the current folder to the new version's folder and then starts the
    // program.
    EXPECT_EQ(QDir::currentPath(), folder);

    const QString marker = folder + "/started.txt";
    // Polls every 50 ms for up to 600 rounds, about 30 s, until the new program finishes writing.
    for (int i = 0; i < 600 && !QFile::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(QFile::exists(marker)) << "the new version did not start";
    // The marker proves the program ran in the new folder, through the canonical path that pwd
    // prints, and found copies of both carried files there.
    EXPECT_EQ(readAll(marker),
              QFileInfo(folder).canonicalFilePath().toUtf8() + "\n" + settings + limits);
    // The original settings file in work is left as it was.
    EXPECT_EQ(readAll(tmp.filePath("work/" + kSettings)), settings);
    EXPECT_FALSE(QFile::exists(folder + "/absent.sweep"));
}

TEST_F(VersionUpdateTest, PackagedInstallIsNeverReplaced)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Linux only: dpkg's database and /usr";
#endif
    const QByteArray zip = programPackage(kNewName);
    const auto update =
        makeUpdate(publish("packaged.zip", zip, signer.sign(zip, kComment)), signer.publicKey());
    // A program under /usr/bin is marked packaged, which the ASSERT confirms before the location
    // is used.
    InstallLocation packaged = InstallLocation::ofProgram("/usr/bin/" + kProgram);
    ASSERT_TRUE(packaged.packaged);
    update->setInstallLocation(packaged);
    update->updateCheckThread({});
    // The request count before the update lets the test prove that the update fetches nothing.
    const int requests = server->requestCount();
    const UpdateOutcome got = update->versionUpdateThread({}, {});
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.failure, UpdateFailure::Packaged);
    EXPECT_EQ(server->requestCount(), requests) << "nothing is downloaded";
    EXPECT_FALSE(update->setRunUpdate());
    // A packaged install offers nothing to delete.
    EXPECT_EQ(update->setDeleteSelf(), QStringList());
    EXPECT_EQ(outEntries(), QStringList{kOldName});
}

TEST(DebInstallCommand, NamesThePackageForTheShell)
{
    const struct
    {
        const char *path;
        bool pkexec;
        const char *command;
    } cases[] = {
        {"/home/me/Downloads/tool_0.0.010_amd64.deb", true,
         "pkexec apt install /home/me/Downloads/tool_0.0.010_amd64.deb"},
        {"/home/me/Downloads/tool.deb", false, "apt install /home/me/Downloads/tool.deb"},
        {"/home/me/My Files/tool.deb", true, "pkexec apt install '/home/me/My Files/tool.deb'"},
        {"/tmp/it's; rm -rf ~.deb", false, "apt install '/tmp/it'\\''s; rm -rf ~.deb'"},
    };
    for (const auto &c : cases) {
        // A plain path is passed bare, while a path with a blank or shell characters is wrapped in
        // single quotes. An embedded quote becomes '\'' so the shell closes the quoted text, adds
        // a literal quote and reopens it. The pkexec flag only adds the prefix.
        EXPECT_EQ(VersionUpdate::debInstallCommand(QString::fromUtf8(c.path), c.pkexec),
                  QString::fromUtf8(c.command));
    }
}
