/*
 * Gathers widget-free helpers: number-field parsing, hex text, time text, delays, run-mode
 * detection, path building, desktop actions and the unpacking of an update archive. The unpack
 * path is the largest part. unpackZip opens the archive through the lazily loaded libzip table,
 * then planEntries reads and vets every entry before anything is written. After that, makeFolders
 * and extractFile create folders and files below the canonical output folder, while one byte
 * budget counts what is really decompressed. ArchiveHandle ties the archive's lifetime to the
 * unpack call, so each return discards it; the other helpers are independent static functions with
 * no shared state.
 */
#include "fun/FunBase.h"

#include "Platform.h"
#include "fun/Libzip.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Formats each byte as two uppercase hex digits; modes 1 and 2 add a "0x" prefix and mode 2 joins
// with ", ". For bytes 0x0A, 0x30 in mode 2 this gives "0x0A, 0x30", and an empty range gives an
// empty string.
template <typename Iterator> QString hexText(Iterator begin, Iterator end, int mode)
{
    const QString prefix = mode == 1 || mode == 2 ? QStringLiteral("0x") : QString();
    const QString separator = mode == 2 ? QStringLiteral(", ") : QStringLiteral(" ");
    QStringList parts;
    for (Iterator it = begin; it != end; ++it) {
        // The cast through uint8_t turns a signed char such as -1 into 255 ("FF") rather than a
        // sign-extended value.
        const uint value = static_cast<std::uint8_t>(*it);
        // toUpper applies only to the digits, so the prefix stays lowercase "0x".
        parts << prefix + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return parts.join(separator);
}

// Backslashes are separators too, so that paths written the Windows way work everywhere.
QString withSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// --- archive extraction ---------------------------------------------------

// File type bits of a Unix mode, stored in the high half of an entry's
// external attributes when the entry was made on a Unix system.
constexpr zip_uint32_t unix_type_mask = 0170000;
constexpr zip_uint32_t unix_regular = 0100000;
constexpr zip_uint32_t unix_directory = 0040000;

// The vetted outcome for one archive entry, filled by planEntries and consumed in archive order by
// unpackZip.
struct EntryPlan
{
    zip_uint64_t index = 0;
    QStringList parts; // path below the output folder; empty: nothing to write
    bool directory = false;
    qint64 size = 0;
    QFileDevice::Permissions execute; // execute bits stored for the entry
};

constexpr zip_uint32_t unix_execute_bits = 0111;

// Maps the three Unix execute bits (owner 0100, group 0010, other 0001) to Qt flags. The owner bit
// sets both ExeOwner and ExeUser, since Qt reports the current user separately. Mode 0755 masked
// with 0111 gives 0111 and so all four flags.
QFileDevice::Permissions executePermissions(zip_uint32_t mode)
{
    QFileDevice::Permissions permissions;
    if ((mode & 0100) != 0) {
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    }
    if ((mode & 0010) != 0) {
        permissions |= QFileDevice::ExeGroup;
    }
    if ((mode & 0001) != 0) {
        permissions |= QFileDevice::ExeOther;
    }
    return permissions;
}

// The stored bytes of a name: libzip re-decodes a name without the UTF-8 flag
// from the old DOS code page, where control bytes turn into printable characters.
bool hasControlByte(const char *raw_name)
{
    for (const char *c = raw_name; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

// Only a file at the top level or one folder deep qualifies: "app.exe" or "bin/app.exe", not
// "a/b/app.exe". For UnixExecutable the name must have no dot and at least one execute bit. Only
// entries with Unix attributes carry such bits, because execute stays empty otherwise.
bool isProgram(const EntryPlan &entry, FunBase::ProgramKind kind)
{
    const int depth = entry.parts.size();
    if (entry.directory || (depth != 1 && depth != 2)) {
        return false;
    }
    const QString &name = entry.parts.last();
    if (kind == FunBase::ProgramKind::WindowsExe) {
        return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    }
    return !name.contains(QLatin1Char('.')) && entry.execute != QFileDevice::Permissions();
}

// Owns an open archive and discards it on destruction, so an early return anywhere in unpackZip
// closes it. Copying is deleted so the archive is discarded once.
class ArchiveHandle
{
public:
    explicit ArchiveHandle(zip_t *archive) : archive_(archive) {}
    ~ArchiveHandle()
    {
        if (archive_ != nullptr) {
            // libzip() is non-null here, because a non-null archive can only have been opened
            // through it.
            libzip()->discard(archive_);
        }
    }
    ArchiveHandle(const ArchiveHandle &) = delete;
    ArchiveHandle &operator=(const ArchiveHandle &) = delete;
    zip_t *get() const { return archive_; }

private:
    zip_t *archive_;
};

// Opens the archive read-only with consistency checks. Returns null when libzip is unavailable or
// opening fails; the error detail is dropped.
zip_t *openArchive(const QString &path)
{
    const Libzip *lz = libzip();
    if (lz == nullptr) {
        return nullptr;
    }
#ifdef _WIN32
    zip_error_t error;
    lz->error_init(&error);
    // The wide-character source takes the path as UTF-16, so names outside the ANSI code page
    // still open.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    zip_source_t *source = lz->source_win32w_create(name.c_str(), 0, -1, &error);
    zip_t *archive = nullptr;
    if (source != nullptr) {
        archive = lz->open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (archive == nullptr) {
            // A source that the failed open did not take over is freed here; on success the
            // archive owns it.
            lz->source_free(source);
        }
    }
    lz->error_fini(&error);
    return archive;
#else
    int error = 0;
    // encodeName gives the bytes that the local file system expects for the path.
    return lz->open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
#endif
}

bool isDeviceName(const QString &part)
{
    // Windows opens these as devices whatever extension follows.
    const QString base = part.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(base)) {
        return true;
    }
    // Matches only COM1 to COM9 and LPT1 to LPT9; "COM0" and "COM10" are ordinary names.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
}

// Splits an entry name into the parts it is written under: a drive letter,
// empty, "." and ".." parts are dropped. False for a part that cannot be a plain
// file name on every system (':' or a control character, a trailing dot or
// blank that Windows strips, a device name).
bool entryParts(const QString &name, QStringList *parts)
{
    const QStringList raw = withSlashes(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts->clear();
    for (int i = 0; i < raw.size(); ++i) {
        QString part = raw.at(i);
        // A drive prefix such as "C:" is removed from the first part: "C:" alone is skipped and
        // "C:evil" leaves "evil". A non-ASCII letter before ':' is not taken as a drive, so the
        // ':' test below rejects it.
        if (i == 0 && part.size() >= 2 && part.at(1) == QLatin1Char(':') &&
            part.at(0).unicode() < 128 && part.at(0).isLetter()) {
            part.remove(0, 2);
            if (part.isEmpty()) {
                continue;
            }
        }
        // Dropping "." and ".." instead of resolving them keeps every part below the output
        // folder: "../../x" becomes "x".
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            continue;
        }
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char(':')) {
                return false;
            }
        }
        if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')) ||
            isDeviceName(part)) {
            return false;
        }
        parts->append(part);
    }
    // True with an empty list for names such as "/" or "./"; unpackZip then writes nothing for
    // that entry.
    return true;
}

// Reads every entry's name and kind before anything is written, so that an
// archive with a hazardous entry leaves no file behind. Also finds the program.
bool planEntries(zip_t *archive, qint64 max_total_bytes, FunBase::ProgramKind kind,
                 std::vector<EntryPlan> *plan, QString *program_relative)
{
    const Libzip &lz = *libzip();
    // A negative count means the archive's directory could not be read.
    const zip_int64_t count = lz.get_num_entries(archive, 0);
    if (count < 0) {
        return false;
    }
    // usable is cleared instead of returning early, so every entry is still examined and the
    // program is still searched for. unpackZip refuses the whole plan if any entry failed, and
    // failed entries never enter plan.
    bool usable = true;
    qint64 declared_total = 0;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        lz.stat_init(&stat);
        const char *raw_name = lz.get_name(archive, index, 0);
        // The raw stored bytes are checked for control bytes because decoding may have turned them
        // into printable characters. The decoded name is checked again for ':' and control
        // characters in entryParts.
        const char *stored_name = lz.get_name(archive, index, ZIP_FL_ENC_RAW);
        if (raw_name == nullptr || stored_name == nullptr || hasControlByte(stored_name) ||
            lz.stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
            usable = false;
            continue;
        }
        const QString name = QString::fromUtf8(raw_name);
        EntryPlan entry;
        entry.index = index;
        entry.size = static_cast<qint64>(stat.size);
        // A trailing separator marks a directory in any archive; Unix attributes can also mark one
        // below.
        entry.directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (lz.file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) {
            usable = false;
            continue;
        }
        if (opsys == ZIP_OPSYS_UNIX) {
            // Links (and devices, pipes) could lead later entries out of the folder.
            const zip_uint32_t type = (attributes >> 16) & unix_type_mask;
            if (type == unix_directory) {
                entry.directory = true;
            } else if (type != 0 && type != unix_regular) {
                usable = false;
                continue;
            }
            entry.execute = executePermissions((attributes >> 16) & unix_execute_bits);
        }
        if (!entryParts(name, &entry.parts)) {
            usable = false;
            continue;
        }
        if (!entry.directory) {
            const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
                                   stat.encryption_method != ZIP_EM_NONE;
            // The size is added before the check, so the entry that crosses the limit fails. With
            // the 1 GiB default, two 600 MiB files fail on the second.
            declared_total += entry.size;
            // A stored size beyond the qint64 range wraps negative in the cast and is caught here.
            if (encrypted || entry.size < 0 || declared_total > max_total_bytes) {
                usable = false;
                continue;
            }
            // A later matching entry overwrites an earlier one, so the last one in archive order
            // wins.
            if (isProgram(entry, kind)) {
                *program_relative = entry.parts.join(QLatin1Char('/'));
            }
        }
        plan->push_back(entry);
    }
    return usable;
}

// Compares the link-resolved path with root, which must already be canonical. A missing path
// canonicalizes to empty and counts as outside. The trailing slash in prefix keeps "/out2" from
// matching root "/out".
bool isInside(const QString &root, const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return !canonical.isEmpty() && (canonical == root || canonical.startsWith(prefix));
}

// Creates the folders one by one below root, refusing any that resolves (through
// an existing link) to a place outside it.
bool makeFolders(const QString &root, const QStringList &parts, int count)
{
    QString current = root;
    for (int i = 0; i < count; ++i) {
        current += QLatin1Char('/') + parts.at(i);
        const QFileInfo info(current);
        if (!info.exists()) {
            if (!QDir().mkdir(current)) {
                return false;
            }
        } else if (!info.isDir()) {
            return false;
        }
        // Each level is checked before the next one is created below it, so nothing is made
        // through a link that leads outside root.
        if (!isInside(root, current)) {
            return false;
        }
    }
    return true;
}

// Writes one entry through a temporary file that replaces the target only when
// every byte arrived and the size and checksum were confirmed.
bool extractFile(zip_t *archive, const EntryPlan &entry, const QString &target, qint64 *budget)
{
    const QFileInfo existing(target);
    if (existing.isSymLink() && !QFile::remove(target)) {
        return false; // never write through a link
    }
    if (existing.isDir()) {
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    const Libzip &lz = *libzip();
    zip_file_t *file = lz.fopen_index(archive, entry.index, 0);
    if (file == nullptr) {
        out.cancelWriting();
        return false;
    }
    std::vector<char> buffer(64 * 1024);
    qint64 written = 0;
    bool good = true;
    for (;;) {
        // fread gives the bytes read, 0 at the end and -1 on error; only a clean 0 keeps good.
        const zip_int64_t got = lz.fread(file, buffer.data(), buffer.size());
        if (got <= 0) {
            good = got == 0;
            break;
        }
        // Count what really arrives: the declared size is not trusted.
        written += got;
        *budget -= got;
        // budget is shared across all files, so it bounds the sum of the bytes actually produced.
        // written > entry.size stops a stream longer than declared at its first excess chunk.
        if (written > entry.size || *budget < 0 || out.write(buffer.data(), got) != got) {
            good = false;
            break;
        }
    }
    // written must equal the declared size exactly, so a stream shorter than declared also fails.
    if (lz.fclose(file) != 0 || written != entry.size) {
        good = false;
    }
    if (!good) {
        out.cancelWriting();
        return false;
    }
    // commit moves the temporary file over the target; until then any older file at target stays
    // intact.
    if (!out.commit()) {
        return false;
    }
    // Execute bits are added to the permissions the new file received and are never removed; with
    // no stored bits nothing changes.
    return entry.execute == QFileDevice::Permissions() ||
           QFile::setPermissions(target, QFile::permissions(target) | entry.execute);
}

} // namespace

// Every character is checked before conversion, so signs, spaces and any non-digit are refused.
// With the defaults, "FFFF" gives 65535 and "10000" is refused by its length.
StrData FunBase::getStrData(const QString &text, int min, int max, int max_len, bool hex_md)
{
    if (text.isEmpty()) {
        return {true, 0};
    }
    if (text.size() > max_len) {
        return {};
    }
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool decimal = u >= '0' && u <= '9';
        const bool hex_letter = (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!decimal && !(hex_md && hex_letter)) {
            return {};
        }
    }
    bool converted = false;
    // An overflowing value leaves converted false and is refused.
    const qlonglong value = text.toLongLong(&converted, hex_md ? 16 : 10);
    if (!converted || value < min || value > max) {
        return {};
    }
    return {true, static_cast<int>(value)};
}

QString FunBase::getHexStr(const ByteList &data, int mode)
{
    return hexText(data.begin(), data.end(), mode);
}

QString FunBase::getHexStr(const QByteArray &data, int mode)
{
    return hexText(data.begin(), data.end(), mode);
}

QString FunBase::getNowTimeStr()
{
    return getTimeStr(nowMicros());
}

QString FunBase::getTimeStr(qint64 micros)
{
    // The fraction counts up from the second before (a time before 1970 included).
    qint64 fraction = micros % 1000000;
    // Example: micros = -1500000 gives fraction -500000, raised to 500000. The seconds are then
    // (-1500000 - 500000) / 1000000 = -2, and the text ends in ".500000".
    fraction += fraction < 0 ? 1000000 : 0;
    // fromSecsSinceEpoch yields local time, so the text follows the system time zone.
    const QDateTime local = QDateTime::fromSecsSinceEpoch((micros - fraction) / 1000000);
    return QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(".%1").arg(fraction, 6, 10, QLatin1Char('0'));
}

qint64 FunBase::nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void FunBase::delayMs(int ms)
{
    if (ms <= 0) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    // The target is 90 % of ms: 100 ms waits 90 000 microseconds.
    const auto target = std::chrono::microseconds(static_cast<qint64>(ms) * 900);
    while (std::chrono::steady_clock::now() - start < target) {
        // Below 20 ms a 10 ms sleep could pass the target by a wide margin, so the loop spins on
        // the clock and keeps a core busy for that time.
        if (ms >= 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

int FunBase::checkSelfMode()
{
    // Without an application object neither the arguments nor the program folder are known, so the
    // result is 0.
    if (QCoreApplication::instance() == nullptr) {
        return 0;
    }
#ifdef _WIN32
    // With no arguments value(0) is empty, the ".exe" test fails and the result is 0.
    return checkSelfMode(QCoreApplication::arguments().value(0));
#else
    return checkUnixSelfMode(QCoreApplication::applicationDirPath());
#endif
}

int FunBase::checkUnixSelfMode(const QString &program_dir)
{
    // A program inside a build tree is a development run.
    for (QDir dir(program_dir);;) {
        if (QFileInfo(dir.filePath(QStringLiteral("CMakeCache.txt"))).isFile()) {
            return 0;
        }
        if (!dir.cdUp()) {
            break;
        }
    }
    // The Linux package is one folder with the program and its shipped files.
    return QFileInfo(QDir(program_dir).filePath(QStringLiteral("res"))).isDir() ? 2 : 1;
}

int FunBase::checkSelfMode(const QString &started_name)
{
    // The test is case-sensitive: "APP.EXE" gives 0.
    if (!started_name.endsWith(QLatin1String(".exe"))) {
        return 0;
    }
    const QString slashed = withSlashes(started_name);
    const int cut = slashed.lastIndexOf(QLatin1Char('/'));
    // The folder keeps its trailing slash; a bare name such as "app.exe" looks in the current
    // folder.
    const QString folder = cut < 0 ? QStringLiteral(".") : slashed.left(cut + 1);
    const QDir dir(folder);
    const QString library = QStringLiteral("base_library.zip");
    if (QFileInfo(dir.filePath(library)).isFile() ||
        QFileInfo(dir.filePath(QStringLiteral("_internal/") + library)).isFile()) {
        return 2;
    }
    return 1;
}

QString FunBase::getBasePath()
{
    const QString folder = QCoreApplication::instance() != nullptr
                               ? QCoreApplication::applicationDirPath()
                               : QDir::currentPath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // A folder that cannot be canonicalized is returned as found.
    return canonical.isEmpty() ? folder : canonical;
}

QString FunBase::getRealPath(const QString &path)
{
    const QString relative = withSlashes(path);
    const QString base = getBasePath();
    if (relative.startsWith(QLatin1Char('/'))) {
        return base + relative;
    }
    if (relative.startsWith(QLatin1String("./"))) {
        // mid(1) drops only the dot and keeps the slash: "./res/a.png" becomes base +
        // "/res/a.png". A leading "/" is also taken as relative to base, not to the file-system
        // root.
        return base + relative.mid(1);
    }
    return base + QLatin1Char('/') + relative;
}

void FunBase::openRun(const QString &path, bool jump)
{
    if (path.isEmpty()) {
        return;
    }
    const QString absolute = QFileInfo(withSlashes(path)).absoluteFilePath();
    if (jump) {
        // The change of current folder is process-wide, so it affects later relative paths in
        // every thread.
        QDir::setCurrent(QFileInfo(absolute).absolutePath());
    }
    platform::openWithDefaultApp(absolute);
}

void FunBase::explorerViewFile(const QString &path)
{
    const QFileInfo info(withSlashes(path));
    if (path.isEmpty() || !info.exists()) {
        return;
    }
    platform::showInFileManager(info.absoluteFilePath());
}

void FunBase::runSystemCmdNoViewShell(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty()) {
        return;
    }
    platform::runHiddenAndWait(program, arguments);
}

FunBase::ProgramKind FunBase::hostProgramKind()
{
#ifdef _WIN32
    return ProgramKind::WindowsExe;
#else
    return ProgramKind::UnixExecutable;
#endif
}

UnpackResult FunBase::unpackZip(const QString &zip_file, const QString &out_dir,
                                qint64 max_total_bytes, ProgramKind kind)
{
    UnpackResult result;
    ArchiveHandle archive(openArchive(zip_file));
    if (archive.get() == nullptr) {
        return result;
    }
    // Without out_dir the archive's own folder is used; cleanPath removes "." and ".." parts from
    // the folder text.
    const QString folder =
        QDir::cleanPath(out_dir.isEmpty() ? QFileInfo(zip_file).absolutePath()
                                          : QFileInfo(out_dir).absoluteFilePath());
    std::vector<EntryPlan> plan;
    QString program_relative;
    const bool usable = planEntries(archive.get(), max_total_bytes, kind, &plan, &program_relative);
    // program_path is built from the uncanonical folder and set even when the plan fails, so a
    // caller can report it.
    if (!program_relative.isEmpty()) {
        result.program_path = folder + QLatin1Char('/') + program_relative;
    }
    // A package without its program is refused before anything is written.
    if (!usable || program_relative.isEmpty() || !QDir().mkpath(folder)) {
        return result;
    }
    // root is canonical so that isInside compares like with like. It is resolved only after
    // mkpath, because a missing folder canonicalizes to empty.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        return result;
    }
    // One budget covers all files and tracks decompressed bytes, independently of the declared
    // sizes checked while planning.
    qint64 budget = max_total_bytes;
    for (const EntryPlan &entry : plan) {
        // Entries whose name reduced to nothing are skipped.
        if (entry.parts.isEmpty()) {
            continue;
        }
        // A file needs all of its parts but the last created as folders.
        const int folders = entry.directory ? entry.parts.size() : entry.parts.size() - 1;
        if (!makeFolders(root, entry.parts, folders)) {
            // A failure stops the unpack at once. Files written before it stay in place; only the
            // failing one is never left half-written.
            return result;
        }
        if (!entry.directory &&
            !extractFile(archive.get(), entry,
                         root + QLatin1Char('/') + entry.parts.join(QLatin1Char('/')), &budget)) {
            return result;
        }
    }
    result.ok = !result.program_path.isEmpty();
    return result;
}
