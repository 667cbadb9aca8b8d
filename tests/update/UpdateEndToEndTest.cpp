// The update from start to end as the maker and the user meet it: packages made with the zip
// and minisign tools, served by a local HTTP server, installed for an old version that lives
// in a folder of its own while the tool runs from another working folder. Each case hashes the
// whole test folder before and after: the update may change only what it names.
#include "SuiteHttpServer.h"
#include "TestSigner.h"
#include "UpdateStandin.h"
#include "ZipFixture.h"
#include "config/FaceConfig.h"
#include "update/InstallManifest.h"
#include "update/VersionUpdate.h"
#include "version/Version.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

const QString kTool = QStringLiteral("VorlinUsbDeviceRFTool");
const QString kOld = kTool + QStringLiteral("_V0.0.009");
const QString kNew = kTool + QStringLiteral("_V0.0.010");
const QString kSettings = kTool + QStringLiteral(".temp");
const QString kComment = kTool + QStringLiteral(" 0.0.010");
// The programs' file names on this system.
const QString kProgram = UpdateStandin::programName(kTool);
const QString kCliProgram = UpdateStandin::programName(kTool + QStringLiteral("-cli"));
// Where temporary files go, by system.
const char *const kTempVariables[] = {"TMPDIR", "TMP", "TEMP"};

// Every file (its SHA-256) and folder ("dir") below a root, by relative path.
using Tree = std::map<QString, QByteArray>;

Tree treeOf(const QString &root)
{
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(root).relativeFilePath(info.filePath());
        if (info.isDir()) {
            tree[relative] = "dir";
            continue;
        }
        tree[relative] = InstallManifest::fileHash(info.filePath()).toHex();
    }
    return tree;
}

// The paths of a tree at or below prefix.
QStringList pathsUnder(const Tree &tree, const QString &prefix)
{
    QStringList paths;
    for (const auto &[path, hash] : tree) {
        if (path == prefix || path.startsWith(prefix + QLatin1Char('/'))) {
            paths << path;
        }
    }
    return paths;
}

void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
}

void makeOld(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
}

#ifndef Q_OS_WIN
// Runs a tool of the maker's and fails the test when it does not succeed.
void run(const QString &folder, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAll().toStdString();
}
#endif

// What a package holds.
enum class Package
{
    Good,        // the program, answering its self-check, with its files in one folder
    CannotRun,   // its program names an interpreter that does not exist
    NoExecBit,   // its program was stored without its execute bit (where there is one)
    Collision,   // a file and a folder of the same name: it cannot be unpacked
    OtherSigner, // signed with a key that is not the tool's
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifdef Q_OS_WIN
// The folders and files of top below parent, named as zip -r names them from parent.
std::vector<std::pair<QString, QByteArray>> entriesBelow(const QString &parent, const QString &top)
{
    std::vector<std::pair<QString, QByteArray>> entries{{top + "/", {}}};
    QDirIterator it(parent + "/" + top, QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(parent).relativeFilePath(info.filePath());
        entries.emplace_back(info.isDir() ? name + "/" : name,
                             info.isDir() ? QByteArray() : readAll(info.filePath()));
    }
    return entries;
}
#endif

class UpdateEndToEnd : public SuiteHttpServer<>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << "needs python3 for its HTTP server";
        ASSERT_TRUE(tmp.isValid());
#ifdef Q_OS_WIN
        public_key = maker.publicKey();
#else
        for (const char *tool : {"zip", "minisign"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing (scripts/setup.sh installs it)";
        }
        keys = tmp.filePath("keys");
        ASSERT_TRUE(QDir().mkpath(keys));
        // The maker's key pair, and a stranger's.
        for (const QString &who : {QStringLiteral("maker"), QStringLiteral("stranger")}) {
            run(keys, "minisign", {"-G", "-W", "-p", who + ".pub", "-s", who + ".key"});
        }
        QFile pub(keys + "/maker.pub");
        ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
        public_key = QString::fromLatin1(pub.readAll().split('\n').value(1)).trimmed();
#endif
        old_cwd = QDir::currentPath();
        for (const char *name : kTempVariables) {
            old_temp.push_back(qgetenv(name));
        }
        // Programs of the tool's name that run all the while: the update must end none.
        ASSERT_TRUE(QDir().mkpath(tmp.filePath("standins")));
        for (const QString &name : {kTool, kTool + "-cli", kTool + "-demo"}) {
            const QString copy = tmp.filePath("standins/" + UpdateStandin::programName(name));
            ASSERT_TRUE(QFile::copy(UpdateStandin::file(), copy));
            standins.push_back(std::make_unique<QProcess>());
            standins.back()->start(copy, {"--sleep", "600"});
            ASSERT_TRUE(standins.back()->waitForStarted(5000));
        }
    }

    void TearDown() override
    {
        QDir::setCurrent(old_cwd);
        for (size_t i = 0; i < old_temp.size(); ++i) {
            qputenv(kTempVariables[i], old_temp[i]);
        }
        for (auto &process : standins) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // The scene below root: the old version as its install left it (with its manifest), the
    // user's files in its folder, and the working folder with the settings and files beside
    // them that merely look like temporary copies.
    void buildScene(const QString &root, bool user_files)
    {
        const QString old = root + "/apps/" + kOld;
        writeFile(old + "/" + kProgram, readAll(UpdateStandin::file()), true);
        writeFile(old + "/" + kCliProgram, "cli", true);
        writeFile(old + "/res/image/logo.ico", "logo");
        writeFile(old + "/res/file/guide.pdf", "guide");
        const std::optional<InstallManifest> installed = InstallManifest::ofFolder(old, kTool);
        ASSERT_TRUE(installed && installed->write(old, kTool));
        if (user_files) {
            writeFile(old + "/my_station.ini", "USB_VID=1\n");
            writeFile(old + "/results/run.csv", "mac,verdict\n");
            writeFile(old + "/capture.pcap", "pcap");
            writeFile(old + "/res/file/my notes.txt", "mine");
            // Changed by the user since it was installed: theirs now.
            writeFile(old + "/res/image/logo.ico", "my own logo");
        }
        const QString work = root + "/work";
        writeFile(work + "/" + kSettings, "LANGUAGE=1\n");
        for (const QString &name : {kSettings + ".backup", QStringLiteral("my_station.ini.abc123"),
                                    ".rftool-" + kSettings + ".Ab12Cd.tmp"}) {
            writeFile(work + "/" + name, "x");
            makeOld(work + "/" + name);
        }
        ASSERT_TRUE(QDir().mkpath(root + "/dl"));
        ASSERT_TRUE(QDir().mkpath(root + "/tmp"));
        ASSERT_TRUE(QDir().mkpath(root + "/kept"));
    }

    // Where the package of that name is made.
    QString packageSource(const QString &name) const
    {
        return tmp.filePath("src-" + name);
    }

    // Makes the package of the kind with zip and signs it with minisign (on Windows, where
    // those are not at hand, the same archive made with libzip and signed in minisign's format);
    // returns the URL of the version file that announces it.
    QString publish(Package kind, const QString &name)
    {
        const QString source = packageSource(name);
        const QString top = source + "/" + kNew;
        const QString zip = source + "/" + name + ".zip";
        const QByteArray program = kind == Package::CannotRun
                                       ? QByteArray("#!/no/such/interpreter\n")
                                       : readAll(UpdateStandin::file());
        writeFile(top + "/" + kProgram, program, kind != Package::NoExecBit);
        writeFile(top + "/res/image/logo.ico", "new logo");
        writeFile(top + "/res/file/guide.pdf", "new guide");
        // A second tree in which the program's name is a folder, added to the same archive.
        const QString other = source + "/other";
        if (kind == Package::Collision) {
            writeFile(other + "/" + kNew + "/" + kProgram + "/x", "x");
        }
#ifdef Q_OS_WIN
        std::vector<std::pair<QString, QByteArray>> entries = entriesBelow(source, kNew);
        if (kind == Package::Collision) {
            entries.emplace_back(kNew + "/" + kProgram + "/x", "x");
        }
        EXPECT_TRUE(makeZip(zip, entries));
        const QByteArray package = readAll(zip);
        const QByteArray signature =
            (kind == Package::OtherSigner ? stranger : maker).sign(package, kComment.toUtf8());
#else
        run(source, "zip", {"-q", "-r", "-X", zip, kNew});
        if (kind == Package::Collision) {
            run(other, "zip", {"-q", "-r", "-X", zip, kNew});
        }
        const QString signer = kind == Package::OtherSigner ? "stranger" : "maker";
        run(source, "minisign",
            {"-S", "-s", keys + "/" + signer + ".key", "-m", zip, "-t", kComment});
        const QByteArray package = readAll(zip);
        const QByteArray signature = readAll(zip + ".minisig");
#endif
        server->put(name + ".zip", package);
        server->put(name + ".zip.minisig", signature);
        server->put(name + ".txt",
                    "version=10000\nfileurl=" + server->url("/f/" + name + ".zip").toUtf8() + "\n");
        return server->url("/f/" + name + ".txt");
    }

    void expectStandinsRunning()
    {
        for (const auto &process : standins) {
            EXPECT_EQ(process->state(), QProcess::Running)
                << process->program().toStdString() << " was ended";
        }
    }

    const Version version;
    QTemporaryDir tmp;
#ifdef Q_OS_WIN
    const TestSigner maker;
    const TestSigner stranger;
#else
    QString keys;
#endif
    QString public_key;
    QString old_cwd;
    std::vector<QByteArray> old_temp;
    std::vector<std::unique_ptr<QProcess>> standins;
};

TEST_F(UpdateEndToEnd, TouchesNothingButItsOwnFiles)
{
    const struct Case
    {
        const char *name;
        Package package;
        bool user_files;
        int result;
        UpdateFailure failure;
        bool keep_package; // for a verified package that was not installed
    } cases[] = {
        {"installed, old files go, the user's stay", Package::Good, true, 1, UpdateFailure::None,
         false},
        {"installed, the old folder goes when empty", Package::Good, false, 1, UpdateFailure::None,
         false},
        {"cannot be unpacked, programs of its name live on", Package::Collision, true, -1,
         UpdateFailure::NotInstalled, false},
        {"its program cannot run", Package::CannotRun, true, -1, UpdateFailure::NotStarted, false},
        {"its program cannot run, the user keeps the package", Package::CannotRun, false, -1,
         UpdateFailure::NotStarted, true},
        {"no program: no execute bit", Package::NoExecBit, true, -1, UpdateFailure::NotInstalled,
         false},
        {"refused: another signer", Package::OtherSigner, true, 0, UpdateFailure::NotAuthentic,
         false},
    };
    int index = 0;
    for (const Case &c : cases) {
#ifdef Q_OS_WIN
        // Windows runs a program whatever its mode bits say.
        if (c.package == Package::NoExecBit) {
            continue;
        }
#endif
        SCOPED_TRACE(c.name);
        const QString root = tmp.filePath(QStringLiteral("case%1").arg(index));
        const QString name = QStringLiteral("pkg%1").arg(index++);
        buildScene(root, c.user_files);
        const QString query = publish(c.package, name);
        // Started from the working folder; temporary files only inside the test's folder.
        QDir::setCurrent(root + "/work");
        for (const char *name : kTempVariables) {
            qputenv(name, QFile::encodeName(QDir::toNativeSeparators(root + "/tmp")));
        }
        const Tree before = treeOf(root);

        VersionUpdate update(version, query, public_key);
        update.setDownloadRoot(root + "/dl");
        update.setInstallLocation(
            InstallLocation::ofProgram(root + "/apps/" + kOld + "/" + kProgram));
        update.updateCheckThread({});
        const UpdateOutcome outcome = update.versionUpdateThread({}, {});
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.failure, c.failure) << outcome.reason.toStdString();
        expectStandinsRunning();

        Tree expected = before;
        if (c.result == 1) {
            // As the window does it: settings saved, the new version started, the old removed
            // once the old instance (a stand-in here) has ended.
            ASSERT_TRUE(FaceConfig().saveConfig(kSettings));
            ASSERT_TRUE(update.setRunUpdate({root + "/work/" + kSettings}));
            // The old instance runs from the old program's file, which stays in use until it
            // ends.
            const QString old_program =
                QFileInfo(root + "/apps/" + kOld + "/" + kProgram).canonicalFilePath();
            QProcess old_instance;
            old_instance.start(old_program, {"--sleep", "600"});
            ASSERT_TRUE(old_instance.waitForStarted(5000));
            const QStringList removing = update.setDeleteSelf(old_instance.processId());
            EXPECT_TRUE(removing.contains(old_program)) << removing.join(' ').toStdString();
            const QString started = root + "/apps/" + kNew + "/started.txt";
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 20000));
            old_instance.kill();
            old_instance.waitForFinished(5000);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(root + "/tmp").isEmpty(); }, 20000))
                << "the removal script did not finish";

            // Gone: the old version's files as installed, and the tool's own stale copy.
            const QString old = "apps/" + kOld;
            for (const QString &file :
                 {old + "/" + kProgram, old + "/" + kCliProgram, old + "/res/file/guide.pdf",
                  old + "/" + kTool + ".manifest", "work/.rftool-" + kSettings + ".Ab12Cd.tmp"}) {
                EXPECT_EQ(expected.erase(file), 1u) << file.toStdString();
            }
            if (!c.user_files) {
                for (const QString &folder : {old + "/res/image/logo.ico", old + "/res/image",
                                              old + "/res/file", old + "/res", old}) {
                    EXPECT_EQ(expected.erase(folder), 1u) << folder.toStdString();
                }
            }
            // The settings were saved: the same file with new content.
            const Tree after = treeOf(root);
            ASSERT_TRUE(after.count("work/" + kSettings));
            expected["work/" + kSettings] = after.at("work/" + kSettings);
            // New: the new version's folder, and nothing else.
            const QString added = "apps/" + kNew;
            EXPECT_EQ(pathsUnder(after, added),
                      QStringList({added, added + "/" + kProgram, added + "/" + kTool + ".manifest",
                                   added + "/" + kSettings, added + "/res", added + "/res/file",
                                   added + "/res/file/guide.pdf", added + "/res/image",
                                   added + "/res/image/logo.ico", added + "/started.txt"}));
            for (const QString &path : pathsUnder(after, added)) {
                expected[path] = after.at(path);
            }
        } else {
            // Nothing unpacked stays; the verified package goes, or where the user put it.
            if (c.keep_package) {
                const QString kept = VersionUpdate::keepPackage(outcome.package, root + "/kept");
                EXPECT_EQ(kept, root + "/kept/" + kNew + ".zip");
                expected["kept/" + kNew + ".zip"] =
                    InstallManifest::fileHash(packageSource(name) + "/" + name + ".zip").toHex();
            } else {
                VersionUpdate::discardPackage(outcome.package);
            }
            EXPECT_FALSE(update.setRunUpdate());
        }
        EXPECT_EQ(treeOf(root), expected);
        expectStandinsRunning();
        QDir::setCurrent(old_cwd);
    }
}

} // namespace
