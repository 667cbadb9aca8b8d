#include "update/VersionUpdate.h"
#include "Mailbox.h"
#include "TestHttpServer.h"
#include "TestSigner.h"
#include "ZipFixture.h"
#include "version/Version.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::pair<qint64, qint64>>;
using Entries = std::vector<std::pair<QString, QByteArray>>;

const QString kNewName = QStringLiteral("VorlinUsbDeviceRFTool_V0.0.010");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray noise(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char &b : bytes) {
        b = char(random() & 0xff);
    }
    return bytes;
}

QByteArray flipSignatureByte(const QByteArray &sig)
{
    QList<QByteArray> lines = sig.split('\n');
    QByteArray raw = QByteArray::fromBase64(lines[1]);
    raw[30] = char(raw[30] ^ 0x40);
    lines[1] = raw.toBase64();
    return lines.join('\n');
}

} // namespace

class VersionUpdateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { server = new TestHttpServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << "the update tests need python3 for their HTTP server";
        ASSERT_TRUE(QDir(tmp.path()).mkpath("out/work"));
        old_cwd = QDir::currentPath();
        // Packages download into the current folder and unpack into its parent.
        QDir::setCurrent(tmp.filePath("out/work"));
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
        auto update = std::make_unique<VersionUpdate>(version, query_url, key);
        update->setLimits(fastLimits());
        return update;
    }

    QByteArray zipBytes(const Entries &entries)
    {
        const QString path = tmp.filePath("made.zip");
        EXPECT_TRUE(makeZip(path, entries));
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
        server->put("ver_" + name, "version=10000\nfileurl=" + server->url("/f/" + name).toUtf8());
        return server->url("/f/ver_" + name);
    }

    static Entries programPackage(const QString &folder)
    {
        return {{folder + "/", {}},
                {folder + "/" + kNewName + ".exe", "new program"},
                {folder + "/res/file/help.txt", "help"}};
    }

    QString outPath(const QString &name) const { return tmp.filePath("out/" + name); }
    QStringList outEntries() const
    {
        return QDir(tmp.filePath("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    static TestHttpServer *server;
    const Version version;
    const TestSigner signer;
    QTemporaryDir tmp;
    QString old_cwd;
};

TestHttpServer *VersionUpdateTest::server = nullptr;

TEST_F(VersionUpdateTest, ServerVersionFollowsStatusCharsetAndSizeLimit)
{
    server->put("ver_plain.txt", "version=10000\nfileurl=http://h/p.zip\n");
    server->put("ver_latin.txt", "version=10001\nfileurl=http://h/caf\xe9.zip\n");
    server->put("ver_gbk.txt", "version=10002\nfileurl=http://h/\xb2\xe2\xca\xd4.zip\n");
    server->put("ver_binary.bin", noise(64 * 1024, 7));
    server->put("ver_huge.txt", "version=1\nfileurl=u\n" + QByteArray(1 << 20, 'a'));
    struct Case
    {
        const char *name;
        QString url;
        ServerVersion expected;
    };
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

TEST_F(VersionUpdateTest, FileNameIsTheLastUrlPartWhenItStaysInTheFolder)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://h/a/b/pkg.zip", "pkg.zip"},
        {"http://h/a\\pkg.zip", "pkg.zip"},
        {"http://h/pkg.zip?x=1", "pkg.zip?x=1"},
        {"http://h/a b.zip", "a b.zip"},
        {"http://h/dir/", ""},
        {"", ""},
        {"http://h/..", ""},
        {"http://h/.", ""},
        {"http://h/x\\..", ""},
        {"http://h/. .", ""},
        {"http://h/C:evil.zip", ""},
        {"http://h/pkg.zip:stream", ""},
        {"http://h/NUL.zip", ""},
        {"http://h/com1", ""},
        {"http://h/a\tb.zip", ""},
    };
    for (const auto &[url, name] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(VersionUpdate::fileNameFromUrl(QString::fromUtf8(url)), QString::fromUtf8(name));
    }
}

TEST_F(VersionUpdateTest, DownloadRechunksTo1024AndReportsEveryChunk)
{
    const QByteArray data = noise(100000, 1);
    server->put("dl_big.bin", data);
    Calls calls;
    const DownloadResult got = makeUpdate(QString())->downloadUpdateFile(
        server->url("/f/dl_big.bin"),
        [&](qint64 total, qint64 received) { calls.emplace_back(total, received); });
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.file_name, "dl_big.bin");
    EXPECT_EQ(readAll("dl_big.bin"), data);
    Calls expected;
    for (qint64 received = 1024; received < data.size(); received += 1024) {
        expected.emplace_back(data.size(), received);
    }
    expected.emplace_back(data.size(), data.size());
    EXPECT_EQ(calls, expected);
}

TEST_F(VersionUpdateTest, DownloadIntoFolderReplacesWithoutFollowingLinks)
{
    server->put("dl_small.bin", "fresh");
    server->put("dl_empty.bin", "");
    const auto update = makeUpdate(QString());

    // A link of the package's name must not lead the write out of the folder.
    QFile outside(tmp.filePath("outside.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    ASSERT_TRUE(QFile::link(tmp.filePath("outside.txt"), outPath("dl_small.bin")));

    DownloadResult got = update->downloadUpdateFile(server->url("/f/dl_small.bin"), {}, "..");
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.file_name, outPath("dl_small.bin"));
    EXPECT_FALSE(QFileInfo(outPath("dl_small.bin")).isSymLink());
    EXPECT_EQ(readAll(outPath("dl_small.bin")), "fresh");
    EXPECT_EQ(readAll(tmp.filePath("outside.txt")), "keep");

    int calls = 0;
    got = update->downloadUpdateFile(server->url("/f/dl_empty.bin"),
                                     [&](qint64, qint64) { ++calls; });
    EXPECT_TRUE(got.ok);
    EXPECT_TRUE(QFile::exists("dl_empty.bin"));
    EXPECT_EQ(calls, 0);

    got = update->downloadUpdateFile(server->url("/f/dl_small.bin"), {}, tmp.filePath("none"));
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.file_name, tmp.filePath("none/dl_small.bin"));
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
        {"name is ..", server->url("/f/.."), unlimited},
        {"name escapes by backslash", server->url("/f/x\\.."), unlimited},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto update = makeUpdate(QString());
        UpdateLimits limits = fastLimits();
        limits.max_package_bytes = c.max_package_bytes;
        update->setLimits(limits);
        QElapsedTimer timer;
        timer.start();
        const DownloadResult got = update->downloadUpdateFile(c.url, {});
        EXPECT_LT(timer.elapsed(), 5000); // the server stalls for 30 s
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.file_name, QString());
        EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_EQ(outEntries(), QStringList{"work"});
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
            EXPECT_EQ(update->update_name, QString(c.asked) + ".exe");
            EXPECT_EQ(update->update_url, c.file.contains("fileurl") ? "u" : "");
            if (update->update_url.isEmpty()) {
                EXPECT_EQ(update->versionUpdateThread({}, {}), 0);
            }
        }
    }
}

TEST_F(VersionUpdateTest, UpdateOnWorkerThreadsUnpacksVerifiedPackage)
{
    const QByteArray zip = zipBytes(programPackage(kNewName));
    const auto update = makeUpdate(publish("full.zip", zip, signer.sign(zip)), signer.publicKey());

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
    Mailbox<int> result;
    ASSERT_TRUE(update->startUpdate(
        [&](qint64 total, qint64 received) { calls.emplace_back(total, received); },
        [&](int r) { result.put(r); }));
    const auto got = result.take(20000);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 1);
    const QString program = outPath(kNewName + "/" + kNewName + ".exe");
    EXPECT_EQ(update->update_name, program);
    EXPECT_EQ(readAll(program), "new program");
    EXPECT_EQ(readAll(outPath(kNewName + "/res/file/help.txt")), "help");
    EXPECT_FALSE(QFile::exists("full.zip"));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(qint64(zip.size()), qint64(zip.size())));
}

TEST_F(VersionUpdateTest, UnverifiedPackageIsDeletedAndNeverUnpacked)
{
    const QByteArray zip = zipBytes(programPackage(kNewName));
    const QByteArray good = signer.sign(zip);
    QByteArray other_comment = good;
    other_comment.replace("file:package.zip", "file:other.zip");
    struct Case
    {
        const char *name;
        QByteArray signature; // empty: none on the server
        QString key;
    };
    const Case cases[] = {
        {"no signature", QByteArray(), signer.publicKey()},
        {"malformed signature", "not a signature\n", signer.publicKey()},
        {"package changed after signing", signer.sign(zip + "x"), signer.publicKey()},
        {"signature changed", flipSignatureByte(good), signer.publicKey()},
        {"signed with another key", TestSigner().sign(zip), signer.publicKey()},
        {"trusted comment changed", other_comment, signer.publicKey()},
        {"legacy signature", signer.sign(zip, "t", false), signer.publicKey()},
        {"no public key configured", good, QString()},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("bad_%1.zip").arg(index++);
        const auto update = makeUpdate(publish(name, zip, c.signature), c.key);
        update->updateCheckThread({});
        int reported = 99;
        EXPECT_EQ(update->versionUpdateThread({}, [&](int r) { reported = r; }), 0);
        EXPECT_EQ(reported, 0);
        EXPECT_FALSE(QFile::exists(name));
        EXPECT_EQ(outEntries(), QStringList{"work"});

        // Whatever lies under the announced name was not verified: not started.
        QFile(update->update_name).open(QIODevice::WriteOnly);
        update->setRunUpdate();
        EXPECT_EQ(QDir::currentPath(), tmp.filePath("out/work"));
    }
}

TEST_F(VersionUpdateTest, VerifiedPackageThatDoesNotUnpackGivesMinusOne)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("out/zz_locked/data.bin"));
    struct Case
    {
        const char *name;
        QString file;
        QByteArray package;
    };
    const Case cases[] = {
        {"plain program", kNewName + ".exe", "new program"},
        {"zip name, no zip archive", "garbage.zip", noise(3000, 3)},
        {"entry cannot be written, 30 tries", "locked.zip",
         zipBytes({{"zz_locked/zz_locked.exe", "p"}, {"zz_locked/data.bin", "d"}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto update =
            makeUpdate(publish(c.file, c.package, signer.sign(c.package)), signer.publicKey());
        update->updateCheckThread({});
        EXPECT_EQ(update->versionUpdateThread({}, {}), -1);
        EXPECT_EQ(readAll(c.file), c.package);
    }
}

TEST_F(VersionUpdateTest, HostileEntryNamesStayInsideTheOutputFolder)
{
    Entries entries = programPackage("tool");
    entries.push_back({"../escape_up.txt", "x"});
    entries.push_back({"/escape_abs.txt", "x"});
    entries.push_back({"tool/../../escape_mid.txt", "x"});
    entries.push_back({"..\\escape_back.txt", "x"});
    const QByteArray zip = zipBytes(entries);
    const auto update =
        makeUpdate(publish("hostile.zip", zip, signer.sign(zip)), signer.publicKey());
    update->updateCheckThread({});
    EXPECT_EQ(update->versionUpdateThread({}, {}), 1);
    EXPECT_EQ(update->update_name, outPath("tool/" + kNewName + ".exe"));

    QDirIterator it(tmp.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("escape_")) {
            EXPECT_TRUE(path.startsWith(tmp.filePath("out/"))) << path.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists("/escape_abs.txt"));
}

TEST_F(VersionUpdateTest, WorkersOutliveTheObject)
{
    server->put("gone.txt", "version=10000\nfileurl=u\n");
    server->put("slow.bin", noise(4000, 4));

    Mailbox<QString> asked;
    makeUpdate(server->url("/f/gone.txt"))->startUpdateCheck([&](const QString &n) {
        asked.put(n);
    });
    EXPECT_EQ(asked.take(10000), std::optional<QString>(kNewName));

    Mailbox<int> result;
    auto update = makeUpdate(QString());
    update->update_url = server->url("/stall/slow.bin");
    ASSERT_TRUE(update->startUpdate({}, [&](int r) { result.put(r); }));
    EXPECT_FALSE(update->startUpdate({}, {}));
    update.reset();
    EXPECT_EQ(result.take(15000), std::optional<int>(0));
}
