/*
 * Tests FunBase::unpackZip against real archives built with libzip, some patched afterwards to
 * misstate sizes. Each case checks the returned ok flag and program path, then the whole tree left
 * in the output folder. Together they pin down which entry counts as the program, how names are
 * confined to the output folder, and which entries stop the unpack before any write. They also
 * cover how links already in the folder, true sizes and the byte cap are treated, and where files
 * land by default. The Windows rule wants a .exe file at most one folder deep; the Unix rule,
 * tested last, wants an executable without extension.
 */
#include "fun/FunBase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <zip.h>

namespace {

// One archive member: a name ending in "/" makes a folder; unix_mode, when set, is the full POSIX
// mode with its file type bits, as in 0100755 for a regular file or 040755 for a folder.
struct Entry
{
    QByteArray name;
    QByteArray data;
    std::optional<zip_uint32_t> unix_mode; // stored as made on a Unix system
    bool utf8_flag = true;                 // false: the name is stored without the UTF-8 flag
};

// Writes a real archive with libzip; names are stored exactly as given.
bool makeZip(const QString &path, const std::vector<Entry> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE makes every call start a new archive, so the cases can reuse one path.
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const Entry &entry : entries) {
        zip_int64_t index = -1;
        if (entry.name.endsWith('/')) {
            index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *source =
                zip_source_buffer(archive, entry.data.constData(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.constData(), source,
                                 entry.utf8_flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS);
            if (index < 0) {
                // A failed add leaves the source with the caller, so it is freed here.
                zip_source_free(source);
            }
        }
        if (index < 0) {
            // zip_discard closes the archive without writing the changes, so a failed build
            // reports false.
            zip_discard(archive);
            return false;
        }
        if (entry.unix_mode &&
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, *entry.unix_mode << 16) != 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// The program rule of a Windows package, whatever system runs the test.
UnpackResult unpackWindows(const QString &zip_file, const QString &out_dir = QString(),
                           qint64 max_total_bytes = FunBase::UNPACK_MAX_TOTAL_BYTES)
{
    return FunBase::unpackZip(zip_file, out_dir, max_total_bytes, FunBase::ProgramKind::WindowsExe);
}

quint32 readLe32(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    // Little-endian: the byte at at+3 is shifted in first and ends up highest, so bytes 10 00 00
    // 00 give 16.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<quint8>(bytes.at(at + i));
    }
    return value;
}

void writeLe32(QByteArray *bytes, int at, quint32 value)
{
    // Lowest byte first, the reverse of readLe32.
    for (int i = 0; i < 4; ++i) {
        (*bytes)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Rewrites the uncompressed size of one entry in its local header and in the
// central directory, so that the archive stays consistent but lies.
bool patchDeclaredSize(const QString &path, const QByteArray &name, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    int patched = 0;
    const struct
    {
        QByteArray signature;
        int size_at;
        int name_length_at;
        int name_at;
    } headers[] = {{QByteArray("PK\x03\x04", 4), 22, 26, 30},
                   {QByteArray("PK\x01\x02", 4), 24, 28, 46}};
    for (const auto &header : headers) {
        for (int at = bytes.indexOf(header.signature); at >= 0;
             at = bytes.indexOf(header.signature, at + 4)) {
            const int name_length = static_cast<quint8>(bytes.at(at + header.name_length_at)) |
                                    static_cast<quint8>(bytes.at(at + header.name_length_at + 1))
                                        << 8;
            if (bytes.mid(at + header.name_at, name_length) == name &&
                readLe32(bytes, at + header.size_at) != size) {
                writeLe32(&bytes, at + header.size_at, size);
                ++patched;
            }
        }
    }
    // The length is unchanged, so writing from the start replaces every byte in place.
    file.seek(0);
    return patched == 2 && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // "<missing>" can never match expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file and folder below dir, relative, sorted.
QStringList tree(const QString &dir)
{
    QStringList paths;
    // Hidden and system entries are included, and folders appear as entries of their own, so any
    // leftover file or folder shows up in a comparison.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << QDir(dir).relativeFilePath(it.next());
    }
    paths.sort();
    return paths;
}

class UnpackZipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // Canonical so that returned paths compare equal as strings.
        root = QFileInfo(temp.path()).canonicalFilePath();
        zip_path = root + QStringLiteral("/pkg.zip");
        out = root + QStringLiteral("/out");
    }

    QTemporaryDir temp;
    QString root;
    QString zip_path;
    QString out;
};

TEST_F(UnpackZipTest, FindsTheProgramAndConfinesEveryName)
{
    // A member named by the absolute path of a file beside the output folder.
    const QByteArray abs_name = root.toUtf8() + "/escaped_abs.txt";
    // The program rule accepts a .exe at the top level or one folder deep, matched in any case;
    // the last one in archive order wins, and a folder ending in .exe does not count. The name
    // rules drop "..", drive letters and leading separators instead of refusing the entry, so
    // "a/../../b.txt" lands as a/b.txt.
    const struct
    {
        const char *label;
        std::vector<Entry> entries;
        bool ok;
        QString program; // relative to out
        // The expected tree of out, left empty in the last case, which is checked after the loop.
        QStringList files;
    } cases[] = {
        {"top level",
         {{"tool.exe", "MZ1", {}}, {"readme.txt", "r", {}}},
         true,
         "tool.exe",
         {"readme.txt", "tool.exe"}},
        {"one folder deep, any case",
         {{"app/", "", {}}, {"app/Tool.EXE", "MZ2", {}}, {"app/lib/x.dll", "d", {}}},
         true,
         "app/Tool.EXE",
         {"app", "app/Tool.EXE", "app/lib", "app/lib/x.dll"}},
        // Without a program nothing at all is written.
        {"two folders deep is no program", {{"a/b/tool.exe", "MZ", {}}}, false, "", {}},
        {"last program wins",
         {{"first.exe", "1", {}}, {"dir/second.exe", "2", {}}},
         true,
         "dir/second.exe",
         {"dir", "dir/second.exe", "first.exe"}},
        {"no program", {{"notes.txt", "n", {}}}, false, "", {}},
        {"a folder named .exe is no program",
         {{"x.exe/", "", {}}, {"t.exe", "t", {}}},
         true,
         "t.exe",
         {"t.exe", "x.exe"}},
        {"parent parts dropped",
         {{"../evil.exe", "e", {}}, {"a/../../b.txt", "b", {}}},
         true,
         "evil.exe",
         {"a", "a/b.txt", "evil.exe"}},
        {"backslash parent parts dropped",
         {{"..\\..\\evil.txt", "e", {}}, {"t.exe", "t", {}}},
         true,
         "t.exe",
         {"evil.txt", "t.exe"}},
        {"drive letters dropped",
         {{"C:\\win\\x.txt", "x", {}}, {"D:y.txt", "y", {}}, {"t.exe", "t", {}}},
         true,
         "t.exe",
         {"t.exe", "win", "win/x.txt", "y.txt"}},
        {"regular unix mode accepted",
         {{"t.exe", "t", 0100755}, {"d/", "", 040755}},
         true,
         "t.exe",
         {"d", "t.exe"}},
        // Last, so that its files are looked at after the loop.
        {"leading separators dropped",
         {{abs_name, "a", {}}, {"\\\\server\\s\\x.txt", "x", {}}, {"t.exe", "t", {}}},
         true,
         "t.exe",
         QStringList()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts without an output folder.
        QDir(out).removeRecursively();
        ASSERT_TRUE(makeZip(zip_path, c.entries));
        const UnpackResult result = unpackWindows(zip_path, out);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.program_path,
                  c.program.isEmpty() ? QString() : out + QLatin1Char('/') + c.program);
        // The last case succeeds with no files listed, so its tree is skipped here; any failing
        // case must leave the folder empty.
        if (!c.files.isEmpty() || !c.ok) {
            EXPECT_EQ(tree(out), c.files);
        }
        // Nothing was written beside the output folder.
        EXPECT_EQ(tree(root).filter(QRegularExpression(QStringLiteral("^(?!out(/|$))"))),
                  QStringList{QStringLiteral("pkg.zip")});
    }
    // The absolute and server names of the last case landed inside, below the
    // dropped prefixes.
    // (Windows: the drive letter too.)
    const QString abs_inside =
        out + QLatin1Char('/') +
        QString::fromUtf8(abs_name).remove(QRegularExpression(QStringLiteral("^([A-Za-z]:)?/")));
    // With root "/t/r" the member "/t/r/escaped_abs.txt" is expected at
    // "/t/r/out/t/r/escaped_abs.txt".
    EXPECT_EQ(readAll(abs_inside), QByteArray("a"));
    // The leading double backslash is dropped and the other backslashes become separators.
    EXPECT_EQ(readAll(out + QStringLiteral("/server/s/x.txt")), QByteArray("x"));
}

TEST_F(UnpackZipTest, HazardousEntriesFailBeforeAnythingIsWritten)
{
    // Modes 0120777 and 0010644 make a symbolic link and a FIFO; the other entries carry a colon,
    // control characters, a device name or a part ending in a dot.
    const struct
    {
        const char *label;
        Entry bad;
    } cases[] = {
        {"symbolic link", {"link", "/etc", 0120777}},
        {"fifo", {"pipe", "", 0010644}},
        {"colon in a folder", {"dir/a:b.txt", "x", {}}},
        {"control character", {"a\tb.txt", "x", {}}},
        // Without the UTF-8 flag libzip would turn \x01 into a printable character.
        {"control character, name not flagged UTF-8",
         {"a\x01"
          "b.txt",
          "x",
          {},
          false}},
        {"escape character, name not flagged UTF-8", {"dir\x1b/b.txt", "x", {}, false}},
        {"device name", {"dir/NUL.txt", "x", {}}},
        {"trailing dot", {"..\\x\\.. ./y.txt", "x", {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QDir(out).removeRecursively();
        // The bad entry sits between a valid program and "link/passwd", which would be written
        // through a link named "link" to /etc.
        ASSERT_TRUE(makeZip(zip_path, {{"tool.exe", "MZ", {}}, c.bad, {"link/passwd", "p", {}}}));
        const UnpackResult result = unpackWindows(zip_path, out);
        EXPECT_FALSE(result.ok);
        // The program is still found and reported, yet ok is false and nothing is written, so
        // every entry is checked before the first write.
        EXPECT_EQ(result.program_path, out + QStringLiteral("/tool.exe"));
        EXPECT_EQ(tree(out), QStringList());
    }
}

TEST_F(UnpackZipTest, NotAZipGivesNothing)
{
    QFile fake(zip_path);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // Plain text that only bears a .zip name.
    fake.write("this is not an archive, although its name says so");
    fake.close();
    const UnpackResult garbage = unpackWindows(zip_path, out);
    EXPECT_FALSE(garbage.ok);
    EXPECT_EQ(garbage.program_path, QString());
    // An archive that does not exist fails the same way.
    const UnpackResult missing = unpackWindows(root + QStringLiteral("/none.zip"), out);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.program_path, QString());
    // Neither failure creates the output folder.
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(UnpackZipTest, DefaultFolderIsTheArchivesOwnAndFilesAreReplaced)
{
    ASSERT_TRUE(makeZip(zip_path, {{"tool.exe", "new", {}}}));
    QFile old(root + QStringLiteral("/tool.exe"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old program, longer than the new one");
    old.close();

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    // Without an output folder, entries go beside the archive, whose relative name resolves from
    // the current folder.
    const UnpackResult bare = unpackWindows(QStringLiteral("pkg.zip"));
    QDir::setCurrent(previous);
    EXPECT_TRUE(bare.ok);
    EXPECT_EQ(bare.program_path, root + QStringLiteral("/tool.exe"));
    // The old file was longer, so reading exactly "new" shows the file was replaced whole and not
    // overwritten in place.
    EXPECT_EQ(readAll(bare.program_path), QByteArray("new"));

    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(QDir::setCurrent(out));
    // "." is relative to the current folder, yet the program path still comes back absolute.
    const UnpackResult relative_out = unpackWindows(zip_path, QStringLiteral("."));
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo(relative_out.program_path).isAbsolute());
    EXPECT_EQ(relative_out.program_path, out + QStringLiteral("/tool.exe"));
}

TEST_F(UnpackZipTest, LinksAlreadyInTheFolderAreNotFollowed)
{
    const QString outside = root + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(out));
    QFile victim(outside + QStringLiteral("/victim.txt"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    // out/app leads to a folder outside out, and out/tool.exe to a file outside.
    ASSERT_TRUE(QFile::link(outside, out + QStringLiteral("/app")));
    ASSERT_TRUE(QFile::link(victim.fileName(), out + QStringLiteral("/tool.exe")));

    // A file link is replaced by the entry itself, the target stays as it was.
    ASSERT_TRUE(makeZip(zip_path, {{"tool.exe", "new", {}}}));
    EXPECT_TRUE(unpackWindows(zip_path, out).ok);
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/tool.exe")).isSymLink());
    EXPECT_EQ(readAll(out + QStringLiteral("/tool.exe")), QByteArray("new"));
    EXPECT_EQ(readAll(victim.fileName()), QByteArray("keep"));

    // A folder link that leads out of the folder stops the unpack.
    ASSERT_TRUE(makeZip(zip_path, {{"app/tool.exe", "new", {}}, {"app/sub/x.txt", "x", {}}}));
    // app/tool.exe would land in outside through the app link.
    const UnpackResult through_link = unpackWindows(zip_path, out);
    EXPECT_FALSE(through_link.ok);
    // outside still holds only the untouched victim.
    EXPECT_EQ(tree(outside), QStringList{QStringLiteral("victim.txt")});
}

TEST_F(UnpackZipTest, RealSizesAreCountedAndCappedWithoutPartialFiles)
{
    const QByteArray big(600 * 1024, 'z');
    const auto makeLyingArchive = [&] {
        // big.bin inflates to far more than the 16 bytes its headers declare.
        return makeZip(zip_path, {{"tool.exe", "MZ", {}}, {"big.bin", big, {}}}) &&
               patchDeclaredSize(zip_path, "big.bin", 16);
    };
    const auto prepareOldBig = [&] {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QFile old(out + QStringLiteral("/big.bin"));
        // out/big.bin starts as the 3 bytes "old", which the failing entry must leave alone.
        return old.open(QIODevice::WriteOnly) && old.write("old") == 3;
    };

    // More data than declared: the entry fails, the old file stays untouched and
    // no temporary file is left beside it.
    ASSERT_TRUE(makeLyingArchive());
    ASSERT_TRUE(prepareOldBig());
    const UnpackResult lying = unpackWindows(zip_path, out);
    EXPECT_FALSE(lying.ok);
    // tool.exe is written although the unpack fails; the tree holds only the two real files, so no
    // temporary copy of big.bin is left.
    EXPECT_EQ(lying.program_path, out + QStringLiteral("/tool.exe"));
    EXPECT_EQ(tree(out), (QStringList{QStringLiteral("big.bin"), QStringLiteral("tool.exe")}));
    EXPECT_EQ(readAll(out + QStringLiteral("/big.bin")), QByteArray("old"));

    // Declared sizes over the cap are refused before anything is written.
    ASSERT_TRUE(
        makeZip(zip_path, {{"tool.exe", "MZ", {}}, {"a.bin", big, {}}, {"b.bin", big, {}}}));
    QDir(out).removeRecursively();
    // The declared total is 2 + 2×614400 = 1228802 bytes, over the cap of 1024000 but under
    // 1331200.
    EXPECT_FALSE(unpackWindows(zip_path, out, 1000 * 1024).ok);
    EXPECT_EQ(tree(out), QStringList());
    EXPECT_TRUE(unpackWindows(zip_path, out, 1300 * 1024).ok);
    // The second large entry arrives whole under the higher cap.
    EXPECT_EQ(readAll(out + QStringLiteral("/b.bin")), big);
}

} // namespace

TEST_F(UnpackZipTest, UnixProgramIsTheExecutableWithoutExtensionAndKeepsItsBit)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Linux only: Windows files have no execute bits";
#endif
    // With UnixExecutable only an extensionless file with the owner's execute bit, at the top
    // level or one folder deep, is the program; tool.sh, tool.exe, mode 0100644 and two folders
    // deep give none.
    const struct
    {
        const char *label;
        std::vector<Entry> entries;
        QString program; // relative to out; "" for none
    } cases[] = {
        {"in one folder",
         {{"app/tool", "#!/bin/sh", 0100755}, {"app/readme", "r", 0100644}},
         "app/tool"},
        {"at the top level", {{"tool", "#!/bin/sh", 0100700}}, "tool"},
        {"an extension is no program", {{"tool.sh", "#!/bin/sh", 0100755}}, ""},
        {"a Windows program is none", {{"tool.exe", "MZ", {}}}, ""},
        {"no execute bit", {{"tool", "#!/bin/sh", 0100644}}, ""},
        {"two folders deep", {{"a/b/tool", "#!/bin/sh", 0100755}}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QDir(out).removeRecursively();
        ASSERT_TRUE(makeZip(zip_path, c.entries));
        const UnpackResult result = FunBase::unpackZip(
            zip_path, out, FunBase::UNPACK_MAX_TOTAL_BYTES, FunBase::ProgramKind::UnixExecutable);
        // Here ok is true exactly when a program was found.
        EXPECT_EQ(result.ok, !c.program.isEmpty());
        EXPECT_EQ(result.program_path,
                  c.program.isEmpty() ? QString() : out + QLatin1Char('/') + c.program);
        if (c.program.isEmpty()) {
            EXPECT_EQ(tree(out), QStringList()) << "a package without a program wrote files";
            continue;
        }
        // Execute bits come from the archive, for the program and any other file.
        for (const Entry &entry : c.entries) {
            const QFileInfo written(out + QLatin1Char('/') + QString::fromUtf8(entry.name));
            ASSERT_TRUE(written.isFile());
            // 0100 is the owner's execute bit: 0100755 and 0100700 have it, 0100644 does not.
            const bool stored_executable = entry.unix_mode && (*entry.unix_mode & 0100) != 0;
            EXPECT_EQ(written.permission(QFileDevice::ExeOwner), stored_executable)
                << entry.name.toStdString();
        }
    }
}
