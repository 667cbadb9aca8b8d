/*
 * Reads and writes the results layer's key=value files. read() opens a regular file and refuses
 * one over the size cap, then walks the lines KeyValueReader hands over, splitting each with
 * filterCfg and keeping the first problem it meets. load() and the loadInto template build on
 * read(), while format() and write() go the other way through ReplacingFile. Any problem empties
 * the entries, so callers get either every entry or none.
 */
#include "KeyValueFile.h"

#include "config/FaceConfig.h"
#include "config/KeyValueReader.h"
#include "fun/RegularFileReader.h"
#include "language/view_str.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Enough of a line to recognise it in a message.
constexpr int kDetailChars = 80;

// True for a line that is only whitespace or whose first non-blank character is '#'; such lines
// are skipped rather than refused.
bool isBlankOrComment(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'));
}

} // namespace

KeyValueFile::Read KeyValueFile::read(const QString &path, const QString &key_prefix)
{
    Read result;
    QFile file;
    result.problem = RegularFileReader::open(file, path);
    if (result.problem) {
        return result;
    }
    // The size is checked before any line is read, so an oversize file gets the cap as its detail
    // and no entries at all.
    if (file.size() > RegularFileReader::KEY_VALUE_FILE_MAX_BYTES) {
        result.problem.path = path;
        result.problem.reason_key = view_str::FILE_TOO_LARGE_STR;
        result.problem.detail = QString::number(RegularFileReader::KEY_VALUE_FILE_MAX_BYTES);
        return result;
    }
    const QByteArray prefix = key_prefix.toUtf8();
    // Only the first problem is kept, so a later bad line cannot move the message away from the
    // line that went wrong first.
    const auto fail = [&result, &path](int line, const char *reason, const QString &detail) {
        if (!result.problem) {
            result.problem = FileProblem{path, line, reason, detail};
        }
    };
    const FileProblem whole = KeyValueReader::read(
        file, path, RegularFileReader::KEY_VALUE_FILE_MAX_BYTES, [&](const KeyValueLine &line) {
            if (!line.text) {
                // With a prefix, a lost line is ours when its bytes begin with the prefix, or
                // when it ended the reading (a read error).
                const bool ours = prefix.isEmpty() ||
                                  line.lost_reason == view_str::FILE_UNREADABLE_STR ||
                                  line.bytes.trimmed().startsWith(prefix);
                if (ours) {
                    fail(line.number, line.lost_reason, line.detail);
                }
                return;
            }
            const QString &text = *line.text;
            // Leading blanks are ignored here: with "LIMIT_", "  LIMIT_X=1" counts and "FOO=1" is
            // left alone. Blank lines and comments never start with a non-empty prefix, so they
            // are also skipped here.
            if (!prefix.isEmpty() && !text.trimmed().startsWith(key_prefix)) {
                return;
            }
            if (isBlankOrComment(text)) {
                return;
            }
            const auto setting = filterCfg(text);
            if (!setting) {
                fail(line.number, view_str::FILE_NO_SETTING_STR, text.trimmed().left(kDetailChars));
                return;
            }
            result.entries.append({setting->first, setting->second, line.number});
        });
    // A problem the reader reports for the whole file replaces any line problem found so far.
    if (whole) {
        result.problem = whole;
    }
    if (result.problem) {
        result.entries.clear();
    }
    return result;
}

bool KeyValueFile::load(const QString &path, const Take &take, FileProblem *problem)
{
    // Reads without a prefix, so every line of the file counts. A failed read returns no entries,
    // so take is never called and the read problem is reported.
    const Read read = KeyValueFile::read(path);
    FileProblem found = read.problem;
    for (const Entry &entry : read.entries) {
        QString detail;
        if (const char *reason = take(entry.key, entry.value, detail)) {
            found = FileProblem{path, entry.line, reason, detail};
            break;
        }
    }
    if (found && problem != nullptr) {
        *problem = found;
    }
    return !found;
}

QString KeyValueFile::pathBeside(const QString &settings_path, const QString &file_name)
{
    return QFileInfo(settings_path).absoluteDir().filePath(file_name);
}

QByteArray KeyValueFile::format(const Lines &lines)
{
    QByteArray out;
    for (const auto &[key, value] : lines) {
        out += key.toUtf8() + '=' + value.toUtf8() + '\n';
    }
    return out;
}

bool KeyValueFile::write(const QString &path, const Lines &lines, ReplacingFile::Access access,
                         QString *error)
{
    return ReplacingFile::write(path, format(lines), access, error);
}
