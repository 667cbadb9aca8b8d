/*
 * Builds, reads and writes the list of one version's files with their SHA-256, and uses it to
 * choose what a removal may delete. ofFolder hashes every file below a folder into entries sorted
 * by path, and write stores them one per line in sha256sum form through ReplacingFile. read parses
 * that form back and refuses the whole list if any line is bad. unchangedFiles and folders turn
 * the entries back into absolute paths under a folder: first the files whose content still
 * matches, then the folders holding them, deepest first so each can be removed once it is empty.
 */
#include "update/InstallManifest.h"

#include "fun/ReplacingFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const QByteArray kHeader = "# The files of this version of the tool, each with its SHA-256; "
                           "removing the version removes these and nothing else.\n";
// 64 hex characters encode the 32-byte SHA-256; read takes this many characters, then expects two
// spaces and the path.
constexpr int kHashHexChars = 64;

// Compares whole path parts: with root "/opt/t", "/opt/t/a" is inside but "/opt/tool" is not,
// though a bare prefix test would accept it.
bool isInside(const QString &root, const QString &path)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

QString InstallManifest::fileName(const QString &tool_name)
{
    return tool_name + QStringLiteral(".manifest");
}

QByteArray InstallManifest::fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error part way through gives an empty result rather than the hash of part of the
    // file, so callers treat empty as unreadable.
    return hash.addData(&file) ? hash.result() : QByteArray();
}

bool InstallManifest::isPlainRelativePath(const QString &path)
{
    // Refuses backslashes and colons as well as "/"-absolute paths. Also refuses empty, "." and
    // ".." parts (so "a//b" or "../x") and control characters; a newline in a path would split one
    // entry into two lines.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QLatin1Char(':'))) {
        return false;
    }
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            return false;
        }
    }
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

std::optional<InstallManifest> InstallManifest::ofFolder(const QString &folder,
                                                         const QString &tool_name)
{
    const QDir root(folder);
    const QString own = fileName(tool_name);
    InstallManifest manifest;
    // Hidden and system entries are included so no file below the folder escapes the list; a link
    // anywhere, to a file or a folder, refuses the whole manifest.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink()) {
            return std::nullopt;
        }
        if (info.isDir()) {
            continue;
        }
        const QString relative = root.relativeFilePath(info.filePath());
        // Only the manifest at the top level is skipped; a file with the same name in a subfolder
        // is listed.
        if (relative == own) {
            continue;
        }
        const QByteArray hash = fileHash(info.filePath());
        // A file that is not regular, cannot be hashed, or has a name that read would reject ends
        // the scan, so a manifest built here always reads back.
        if (!info.isFile() || hash.isEmpty() || !isPlainRelativePath(relative)) {
            return std::nullopt;
        }
        manifest.entries.push_back({relative, hash});
    }
    // Sorting by path makes the written file independent of the order the directory iteration
    // returns.
    std::sort(manifest.entries.begin(), manifest.entries.end(),
              [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return manifest;
}

std::optional<InstallManifest> InstallManifest::read(const QString &folder,
                                                     const QString &tool_name)
{
    const QString path = QDir(folder).filePath(fileName(tool_name));
    const QFileInfo info(path);
    QFile file(path);
    // A link could name any file as the list of what to remove.
    if (!info.isFile() || info.isSymLink() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    InstallManifest manifest;
    QSet<QString> seen;
    // CRLF line ends are accepted; blank lines and "#" lines, including the header that write puts
    // first, are skipped.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        QByteArray line = raw;
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QByteArray hex = line.left(kHashHexChars);
        const QByteArray hash = QByteArray::fromHex(hex);
        const QString relative = QString::fromUtf8(line.mid(kHashHexChars + 2));
        // fromHex skips non-hex characters, so a bad hash decodes short and fails the size test.
        // Comparing the re-encoded hash with the lower-cased text also refuses stray characters,
        // while still accepting upper-case hex.
        if (hash.size() != kHashHexChars / 2 || hash.toHex() != hex.toLower() ||
            line.mid(kHashHexChars, 2) != "  " || !isPlainRelativePath(relative)) {
            return std::nullopt;
        }
        // A path listed twice keeps its first hash and later lines are dropped, so unchangedFiles
        // yields each path once.
        if (!seen.contains(relative)) {
            seen.insert(relative);
            manifest.entries.push_back({relative, hash});
        }
    }
    return manifest;
}

bool InstallManifest::write(const QString &folder, const QString &tool_name, QString *error) const
{
    QByteArray text = kHeader;
    for (const Entry &entry : entries) {
        text += entry.sha256.toHex() + "  " + entry.path.toUtf8() + '\n';
    }
    return ReplacingFile::write(QDir(folder).filePath(fileName(tool_name)), text,
                                ReplacingFile::Access::Shared, error);
}

QStringList InstallManifest::unchangedFiles(const QString &folder) const
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    QStringList files;
    // An empty canonical path means the folder does not exist; then no file is reported.
    if (root.isEmpty()) {
        return files;
    }
    for (const Entry &entry : entries) {
        const QString path = root + QLatin1Char('/') + entry.path;
        const QFileInfo info(path);
        // The parent is resolved through links and must still lie inside root. So for "sub/f",
        // where sub is a link leading elsewhere, the entry is skipped even though f itself is not
        // a link.
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (info.isSymLink() || !info.isFile() || !isInside(root, parent)) {
            continue;
        }
        // A file whose content differs, for example one edited by the user, is left out and so
        // kept.
        if (fileHash(path) == entry.sha256) {
            files << path;
        }
    }
    return files;
}

QStringList InstallManifest::folders(const QString &folder) const
{
    // A cleaned absolute path, not the canonical one that unchangedFiles uses, so links in folder
    // are not resolved here.
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QSet<QString> found{root};
    for (const Entry &entry : entries) {
        // section(..., 0, -2) drops the last part: "a/b/c.txt" adds "root/a/b" and then "root/a";
        // a top-level file adds nothing beyond root.
        QString parent = entry.path.section(QLatin1Char('/'), 0, -2);
        while (!parent.isEmpty()) {
            found.insert(root + QLatin1Char('/') + parent);
            parent = parent.section(QLatin1Char('/'), 0, -2);
        }
    }
    QStringList list(found.begin(), found.end());
    // Deepest first: a folder after every folder inside it.
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        const int depth_a = a.count(QLatin1Char('/'));
        const int depth_b = b.count(QLatin1Char('/'));
        // Depth is the count of "/" characters; equal depths fall back to name order, so
        // "root/a/b" comes before "root/a", which comes before root.
        return depth_a != depth_b ? depth_a > depth_b : a < b;
    });
    return list;
}
