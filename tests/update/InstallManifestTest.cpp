/*
 * Tests for the list of installed files kept beside the program, for the removal plan built from
 * it, and for how the install location is found. SetUp builds a small tool folder in a temporary
 * directory. Each removal test makes or damages the manifest named after the program plus
 * ".manifest", then checks which files and folders a RemovalPlan would take. Another test has the
 * cmake install script write the manifest, and checks it against the tool's reader and sha256sum.
 * The location test switches DPKG_ADMINDIR and the working folder for each case, then restores
 * both.
 */
#include "update/InstallManifest.h"
#include "update/InstallLocation.h"
#include "update/RemovalPlan.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program's file name below root, and also the manifest's base name: the manifest file is
// kTool + ".manifest".
const QString kTool = QStringLiteral("VorlinUsbDeviceRFTool");

// An ASSERT in this void helper returns only from the helper, so a failed write shows up as a
// failure and the test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class InstallManifestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The canonical path resolves links in the temporary folder's path, so the expected
        // strings built from root match paths that have links resolved.
        root = QFileInfo(tmp.path()).canonicalFilePath() + "/tool";
        for (const QString &file :
             {kTool, QStringLiteral("lib/libx.so"), QStringLiteral("res/image/logo.ico"),
              QStringLiteral("res/file/guide.pdf")}) {
            // Each file holds its own relative name as content, so a later file with the same
            // bytes has the same hash as the listed one.
            writeFile(root + "/" + file, file.toUtf8());
        }
    }

    QString path(const QString &relative) const { return root + "/" + relative; }

    QTemporaryDir tmp;
    QString root;
};

// What "delete the old version" takes: the files as installed, nothing the user has made or
// changed, nothing reached through a link, and the folders only when they end up empty.
TEST_F(InstallManifestTest, RemovalTakesOnlyUnchangedListedFiles)
{
    // The manifest records the folder as it stands now, with the program and three files, and
    // write puts it beside the program.
    const std::optional<InstallManifest> made = InstallManifest::ofFolder(root, kTool);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->write(root, kTool));
    // Nothing at or below the new version's folder is ever part of the old one's removal.
    const RemovalPlan keeping_lib = RemovalPlan::forVersion(path(kTool), kTool, path("lib"));
    EXPECT_FALSE(keeping_lib.files.contains(path("lib/libx.so")));
    EXPECT_FALSE(keeping_lib.folders.contains(path("lib")));
    EXPECT_TRUE(keeping_lib.files.contains(path(kTool)));
    // After the install: the user's own files, a changed one, a deleted one, and a listed name
    // that now is a link to a file outside.
    writeFile(path("my_station.ini"), "mine");
    // New content no longer matches the listed hash, so the file now counts as the user's and must
    // stay.
    writeFile(path("res/file/guide.pdf"), "annotated by the user");
    writeFile(path("res/image/notes.txt"), "mine");
    ASSERT_TRUE(QFile::remove(path("lib/libx.so")));
    // outside.so gets exactly the bytes lib/libx.so had, so its hash still matches. Only being a
    // link keeps the listed name out of the plan.
    writeFile(tmp.filePath("outside.so"), "lib/libx.so");
    ASSERT_TRUE(QFile::link(tmp.filePath("outside.so"), path("lib/libx.so")));

    const RemovalPlan plan = RemovalPlan::forVersion(path(kTool), kTool);
    EXPECT_EQ(plan.program, path(kTool));
    // The program comes first and the manifest last, with the unchanged listed files between them.
    // guide.pdf, notes.txt and the link are absent.
    EXPECT_EQ(plan.files,
              QStringList({path(kTool), path("res/image/logo.ico"), path(kTool + ".manifest")}));
    // Folders are listed deepest first, so a child is tried before its parent. They are only
    // tried: res/file still holds guide.pdf afterwards, yet carryOut returns true.
    EXPECT_EQ(plan.folders,
              QStringList({path("res/file"), path("res/image"), path("lib"), path("res"), root}));
    EXPECT_TRUE(plan.carryOut());
    for (const QString &stays :
         {QStringLiteral("my_station.ini"), QStringLiteral("res/file/guide.pdf"),
          QStringLiteral("res/image/notes.txt"), QStringLiteral("lib/libx.so")}) {
        // exists follows a link, so isSymLink also counts the link at lib/libx.so as still
        // present.
        EXPECT_TRUE(QFileInfo(path(stays)).exists() || QFileInfo(path(stays)).isSymLink())
            << stays.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("outside.so")));
    EXPECT_FALSE(QFileInfo::exists(path(kTool)));
    EXPECT_FALSE(QFileInfo::exists(path(kTool + ".manifest")));
}

// A manifest that is not one names nothing: only the program itself goes.
TEST_F(InstallManifestTest, AManifestThatIsNotOneNamesNothing)
{
    // A run of 64 characters passes as the hash; the "short hash" case uses one fewer.
    const QByteArray hash = QByteArray(64, 'a');
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"absolute path", hash + "  /etc/passwd\n"},
        {"parent part", hash + "  ../other/file\n"},
        {"dot part", hash + "  ./" + kTool.toUtf8() + "\n"},
        {"backslash", hash + "  ..\\other\n"},
        {"drive letter", hash + "  C:/x\n"},
        {"short hash", QByteArray(63, 'a') + "  " + kTool.toUtf8() + "\n"},
        {"no hash", "  " + kTool.toUtf8() + "\n"},
        {"one blank", hash + " " + kTool.toUtf8() + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same manifest, so no case sees an earlier one's text.
        writeFile(path(kTool + ".manifest"), c.text);
        EXPECT_FALSE(InstallManifest::read(root, kTool));
        const RemovalPlan plan = RemovalPlan::forVersion(path(kTool), kTool);
        // An unreadable manifest leaves the plan with the program alone and no folders at all.
        EXPECT_EQ(plan.files, QStringList{path(kTool)});
        EXPECT_EQ(plan.folders, QStringList());
    }
    // A link in the manifest's place is not read.
    ASSERT_TRUE(QFile::remove(path(kTool + ".manifest")));
    // This text is a valid single-entry manifest, so the refusal below comes only from the link.
    writeFile(tmp.filePath("elsewhere.manifest"), hash + "  " + kTool.toUtf8() + "\n");
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere.manifest"), path(kTool + ".manifest")));
    EXPECT_FALSE(InstallManifest::read(root, kTool));
}

// The install step writes the first manifest (cmake/RfToolWriteManifest.cmake): the tool reads
// it, and sha256sum agrees with it.
TEST_F(InstallManifestTest, TheInstallStepsManifestIsOneTheToolReads)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "runs the host's cmake, which Wine starts but never reports ended to a Windows program";
#endif
    // A listed file outside root and a listed empty folder must both be left out of the manifest.
    writeFile(tmp.filePath("beside/other.txt"), "not below the program's folder");
    ASSERT_TRUE(QDir().mkpath(path("empty")));
    const QStringList installed = {
        path(kTool),   path("res/image/logo.ico"),       path("res/file/guide.pdf"),
        path("empty"), tmp.filePath("beside/other.txt"), path("lib/libx.so")};
    QProcess cmake;
    cmake.setWorkingDirectory(tmp.path());
    // cmake -P runs the script alone. The install list is passed as a CMake list, joined by ';'.
    cmake.start("cmake",
                {"-DRFTOOL_MANIFEST_ROOT=" + root, "-DRFTOOL_MANIFEST_NAME=" + kTool + ".manifest",
                 "-DCMAKE_INSTALL_MANIFEST_FILES=" + installed.join(';'), "-P",
                 RFTOOL_SOURCE_DIR "/cmake/RfToolWriteManifest.cmake"});
    ASSERT_TRUE(cmake.waitForFinished(60000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();

    const std::optional<InstallManifest> manifest = InstallManifest::read(root, kTool);
    ASSERT_TRUE(manifest);
    QStringList listed;
    for (const InstallManifest::Entry &entry : manifest->entries) {
        listed << entry.path;
    }
    // Entries come out in byte order, not install order. Uppercase "V" sorts before "l", so the
    // program leads, even though lib/libx.so was installed last.
    EXPECT_EQ(listed,
              QStringList({kTool, "lib/libx.so", "res/file/guide.pdf", "res/image/logo.ico"}));
    EXPECT_EQ(manifest->unchangedFiles(root).size(), 4);

    // sha256sum reads lines of a hash, two blanks and a name, so an exit code of 0 means every
    // listed file's hash matches.
    if (!QStandardPaths::findExecutable("sha256sum").isEmpty()) {
        QProcess check;
        check.setWorkingDirectory(root);
        check.start("sha256sum", {"--check", "--quiet", kTool + ".manifest"});
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    }
}

// A packaged install is told by its path or by dpkg's database (read where DPKG_ADMINDIR
// points, as dpkg does); where the new version goes follows the program, never the working
// folder.
TEST_F(InstallManifestTest, LocationFollowsTheProgramAndItsPackageManager)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Linux only: dpkg's database and /usr";
#endif
    // The staged program lies outside /usr, so only dpkg's list can mark it as packaged.
    const QString stage = QFileInfo(tmp.path()).canonicalFilePath() + "/stage/usr/bin/" + kTool;
    writeFile(stage, "program");
    const QString admin = tmp.filePath("dpkg");
    // The package's list names the staged program. other.list names a different file and must not
    // affect any case.
    writeFile(admin + "/info/vorlin-usb-device-rf-tool.list", "/.\n/usr\n" + stage.toUtf8() + "\n");
    writeFile(admin + "/info/other.list", "/usr/bin/other\n");
    const QString installed = QFileInfo(tmp.path()).canonicalFilePath() + "/installed";
    // An empty manifest beside a program is enough for that folder to count as the tool's own (run
    // mode 2).
    writeFile(installed + "/" + kTool + ".manifest", "");
    // The saved value and whether it was set at all, so the end of the test can restore
    // DPKG_ADMINDIR exactly.
    const QByteArray saved = qgetenv("DPKG_ADMINDIR");
    const bool was_set = qEnvironmentVariableIsSet("DPKG_ADMINDIR");
    const struct
    {
        const char *name;
        QString program;
        QByteArray admin; // "" unset
        bool packaged;
        int run_mode;
        QString place;
    } cases[] = {
        {"folder program", path(kTool), admin.toUtf8(), false, 2, QFileInfo(root).absolutePath()},
        {"single-file program", path("lib/" + kTool), admin.toUtf8(), false, 1, path("lib")},
        {"a folder with the tool's manifest is its own", installed + "/" + kTool, admin.toUtf8(),
         false, 2, QFileInfo(installed).absolutePath()},
        {"dpkg lists it", stage, admin.toUtf8(), true, 1, QFileInfo(stage).absolutePath()},
        {"no dpkg database", stage, tmp.filePath("none").toUtf8(), false, 1,
         QFileInfo(stage).absolutePath()},
        {"under /usr", "/usr/bin/" + kTool, tmp.filePath("none").toUtf8(), true, 1, "/usr/bin"},
        {"under /usr/local", "/usr/local/bin/" + kTool, tmp.filePath("none").toUtf8(), true, 1,
         "/usr/local/bin"},
    };
    // The working folder is moved into the temporary folder, so a place derived from it would
    // differ from the expected place.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("DPKG_ADMINDIR", c.admin);
        const InstallLocation location = InstallLocation::ofProgram(c.program);
        EXPECT_EQ(location.packaged, c.packaged);
        EXPECT_EQ(location.run_mode, c.run_mode);
        EXPECT_EQ(location.unpackPlace(), c.place);
    }
    // The loop uses only EXPECT, so this restore is always reached.
    QDir::setCurrent(cwd);
    if (was_set) {
        qputenv("DPKG_ADMINDIR", saved);
    } else {
        qunsetenv("DPKG_ADMINDIR");
    }
}

} // namespace
