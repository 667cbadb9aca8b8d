/*
 * Reads a key=value file in reads of up to 64 KiB and scans each one for line ends. The bytes
 * between line ends go to a LineCollector, which buffers the current line, drops it once it is too
 * long, checks it with isUtf8 and hands each finished or lost line to the caller's function. The
 * CR state and the buffered tail carry over from one read to the next, so a line or a CR LF pair
 * split across two reads is still one line.
 */
#include "config/KeyValueReader.h"

#include "language/view_str.h"

#include <QFileDevice>
#include <QTextCodec>

#include <algorithm>

namespace {

constexpr qint64 kReadChunk = 1 << 16;

// Decodes one line of validated UTF-8. QString::fromUtf8 would drop a byte-order mark inside
// the text, and its QByteArray overload stops at a NUL byte.
QString decodeLine(const QByteArray &bytes)
{
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return utf8->toUnicode(bytes.constData(), bytes.size(), &state);
}

// Collects the bytes of the line being read and hands each finished line on.
class LineCollector
{
public:
    explicit LineCollector(const std::function<void(const KeyValueLine &)> &take) : take_(take) {}

    void append(const char *data, int size)
    {
        if (too_long_) {
            return;
        }
        // The bound covers the whole line across reads: a line of exactly MAX_LINE_BYTES is kept
        // and one byte more drops it. The buffer is cleared at once, and the rest of the line is
        // ignored until its end.
        if (bytes_.size() + size > KeyValueReader::MAX_LINE_BYTES) {
            too_long_ = true;
            bytes_.clear();
            return;
        }
        bytes_.append(data, size);
    }

    void end()
    {
        KeyValueLine line;
        // Lost lines take a number too, so the numbers match the file's lines.
        line.number = ++number_;
        if (too_long_) {
            line.lost_reason = view_str::FILE_LINE_TOO_LONG_STR;
        } else if (!KeyValueReader::isUtf8(bytes_)) {
            line.lost_reason = view_str::FILE_NOT_UTF8_STR;
            line.bytes = bytes_;
        } else {
            line.text = decodeLine(bytes_);
        }
        take_(line);
        bytes_.clear();
        too_long_ = false;
    }

    // The last line, when the file does not end with a line end.
    void endLast()
    {
        // A file that ends with a line end, or an empty file, leaves nothing buffered, so no empty
        // extra line is handed on.
        if (!bytes_.isEmpty() || too_long_) {
            end();
        }
    }

    // The line being read is cut off by the bound or a read error.
    void lose(const char *reason, const QString &detail)
    {
        KeyValueLine line;
        line.number = ++number_;
        line.lost_reason = reason;
        line.detail = detail;
        take_(line);
    }

private:
    const std::function<void(const KeyValueLine &)> &take_;
    QByteArray bytes_;
    bool too_long_ = false;
    int number_ = 0;
};

} // namespace

FileProblem KeyValueReader::read(QIODevice &file, const QString &path, qint64 max_bytes,
                                 const std::function<void(const KeyValueLine &)> &take)
{
    LineCollector lines(take);
    bool after_cr = false;
    qint64 total = 0;
    for (;;) {
        // Example: with max_bytes 100000 it reads 65536, then 34464, then asks for 0 bytes and
        // gets an empty chunk, where the bound is checked.
        const QByteArray chunk = file.read(std::min(kReadChunk, max_bytes - total));
        if (chunk.isEmpty()) {
            const auto *device = qobject_cast<const QFileDevice *>(&file);
            if (device != nullptr && device->error() != QFileDevice::NoError) {
                lines.lose(view_str::FILE_UNREADABLE_STR, device->errorString());
            } else if (total >= max_bytes && !file.atEnd()) {
                lines.lose(view_str::FILE_TOO_LARGE_STR, QString::number(max_bytes));
            } else {
                lines.endLast();
            }
            return {};
        }
        const char *data = chunk.constData();
        const int size = chunk.size();
        int start = 0;
        if (total == 0) {
            // Only the first chunk can start the file, and a UTF-16 mark refuses it before any
            // line is handed on.
            if (chunk.startsWith("\xFF\xFE") || chunk.startsWith("\xFE\xFF")) {
                FileProblem utf16;
                utf16.path = path;
                utf16.reason_key = view_str::FILE_UTF16_STR;
                return utf16;
            }
            if (chunk.startsWith("\xEF\xBB\xBF")) {
                start = 3;
            }
        }
        // A skipped UTF-8 mark still counts toward the bound.
        total += size;
        for (int i = start; i < size; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r') {
                after_cr = false;
                continue;
            }
            if (c == '\n' && after_cr) {
                // The LF of a CR LF pair: the CR ended the line already.
                after_cr = false;
                start = i + 1;
                continue;
            }
            lines.append(data + start, i - start);
            lines.end();
            after_cr = c == '\r';
            start = i + 1;
        }
        lines.append(data + start, size - start);
    }
}

bool KeyValueReader::isUtf8(const QByteArray &bytes)
{
    int need = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    const auto expect = [&](int n, unsigned char lo, unsigned char hi) {
        need = n;
        low = lo;
        high = hi;
    };
    // Each lead byte sets how many continuation bytes follow and the range the first of them must
    // lie in; the later ones take 80..BF. E0 needs A0 or more to exclude overlong forms, ED stops
    // at 9F to exclude surrogates, F0 needs 90 or more, and F4 stops at 8F to stay within
    // U+10FFFF. C0, C1, F5..FF and a stray continuation byte fail.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (need > 0) {
            if (b < low || b > high) {
                return false;
            }
            expect(need - 1, 0x80, 0xBF);
        } else if (b < 0x80) {
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            expect(1, 0x80, 0xBF);
        } else if (b == 0xE0) {
            expect(2, 0xA0, 0xBF);
        } else if (b == 0xED) {
            expect(2, 0x80, 0x9F);
        } else if (b >= 0xE1 && b <= 0xEF) {
            expect(2, 0x80, 0xBF);
        } else if (b == 0xF0) {
            expect(3, 0x90, 0xBF);
        } else if (b >= 0xF1 && b <= 0xF3) {
            expect(3, 0x80, 0xBF);
        } else if (b == 0xF4) {
            expect(3, 0x80, 0x8F);
        } else {
            return false;
        }
    }
    // A sequence cut off at the end leaves need above zero: C3 alone fails, while C3 A9 passes.
    return need == 0;
}
