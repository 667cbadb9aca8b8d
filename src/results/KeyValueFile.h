#pragma once

#include "fun/FileProblem.h"
#include "fun/ReplacingFile.h"

#include <QString>
#include <QVector>

#include <functional>
#include <utility>

// The settings file's key=value format for the results layer's own files (limits, sweep, line
// database): lines are split by the settings store's filterCfg, so the same files open in
// both. Reading is strict, as nothing may be dropped without a word: the file must be a
// regular file of at most 1 MiB in UTF-8 (a byte-order mark is skipped, UTF-16 refused), and
// every line other than a blank one or a comment beginning with "#" must be KEY=VALUE.
class KeyValueFile
{
public:
    using Lines = QVector<std::pair<QString, QString>>;

    struct Entry
    {
        QString key;
        QString value;
        int line = 0; // 1-based
    };

    struct Read
    {
        // In file order; a key on several lines appears each time.
        QVector<Entry> entries;
        // The file, or its first line, that could not be read; entries is then empty.
        FileProblem problem;
    };

    // Every entry of the file. With key_prefix, only the lines that begin with it count: the
    // results layer's lines in a file the settings store reads too (the limits at the end of a
    // configuration file), where other lines are the store's business.
    static Read read(const QString &path, const QString &key_prefix = QString());
    // What take makes of one entry: null when it took the value, else the text key of what is
    // wrong, with the offending part in detail.
    using Take =
        std::function<const char *(const QString &key, const QString &value, QString &detail)>;
    // Reads the file and hands each entry to take, in file order, until one is refused. False,
    // with problem (when given) naming the file, the line and the reason, when the file cannot
    // be read or an entry was refused: the caller, which took the entries into a copy, then
    // keeps what it had.
    static bool load(const QString &path, const Take &take, FileProblem *problem);
    // load() into a copy of target, taken over only when the whole file was: take(copy, key,
    // value, detail) for each entry.
    template <typename T, typename TakeInto>
    static bool loadInto(const QString &path, T &target, TakeInto take, FileProblem *problem)
    {
        T loaded = target;
        const auto into_loaded = [&loaded, &take](const QString &key, const QString &value,
                                                  QString &detail) {
            return take(loaded, key, value, detail);
        };
        if (!load(path, into_loaded, problem)) {
            return false;
        }
        target = loaded;
        return true;
    }
    // The file named file_name in the folder of the settings file.
    static QString pathBeside(const QString &settings_path, const QString &file_name);
    // The lines as the settings file writes them (UTF-8, "key=value", LF).
    static QByteArray format(const Lines &lines);
    // Replaces the file at path with the lines (ReplacingFile): a link at path is replaced,
    // never followed. False, with the reason in error when given, when it was not written.
    static bool write(const QString &path, const Lines &lines,
                      ReplacingFile::Access access = ReplacingFile::Access::Shared,
                      QString *error = nullptr);
};
