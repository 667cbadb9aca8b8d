#pragma once

#include "fun/FileProblem.h"

#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// One line of a key=value file as it was read.
struct KeyValueLine
{
    // 1-based; a CR LF pair ends one line.
    int number = 0;
    // The line's text without its end; nothing when the line was lost (see lost_reason).
    std::optional<QString> text;
    // Text key of why the line was lost: not UTF-8, too long, or cut off by the size bound or
    // a read error (then detail holds the system's message).
    const char *lost_reason = nullptr;
    QString detail;
    // The bytes of a line that is not UTF-8, to tell whose line it is.
    QByteArray bytes;
};

// Splits the key=value files of the tool into lines as they are read, so that one bad line
// costs only itself: each line is checked for strict UTF-8 on its own, a line longer than a
// setting can be is dropped while it is read, and reading stops at a bound. A UTF-8
// byte-order mark is skipped; a UTF-16 one refuses the whole file (its lines would all be
// lost). Lines end at LF, CR or CR LF.
class KeyValueReader
{
public:
    static constexpr int MAX_LINE_BYTES = 1 << 20;

    // Reads file (named path in problems) to its end or max_bytes and hands every line to
    // take, in order; the empty text after a final line end is no line. A problem only when
    // the whole file is refused (nothing was handed on).
    static FileProblem read(QIODevice &file, const QString &path, qint64 max_bytes,
                            const std::function<void(const KeyValueLine &)> &take);

    // Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF, no
    // sequence cut off at the end.
    static bool isUtf8(const QByteArray &bytes);
};
