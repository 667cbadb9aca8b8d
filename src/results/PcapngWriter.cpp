/*
 * Builds each pcapng block in memory and writes it in one call. The write methods assemble a
 * little-endian body of fixed fields followed by options. Each option is its code, its length and
 * its value padded to 32 bits, and every list closes with OPT_END. writeBlock wraps the body with
 * the type and the total length. Callers write the section header first, then the interfaces, then
 * packets that name an interface by its order.
 */
#include "PcapngWriter.h"

#include <QIODevice>
#include <QtEndian>

namespace {

constexpr quint32 SECTION_HEADER_BLOCK = 0x0A0D0D0A;
constexpr quint32 INTERFACE_BLOCK = 1;
constexpr quint32 ENHANCED_PACKET_BLOCK = 6;
constexpr quint32 BYTE_ORDER_MAGIC = 0x1A2B3C4D;

constexpr quint16 OPT_END = 0;
constexpr quint16 OPT_COMMENT = 1;
constexpr quint16 SHB_USERAPPL = 4;
constexpr quint16 IF_NAME = 2;
constexpr quint16 IF_TSRESOL = 9;
constexpr quint16 IF_TSOFFSET = 14;
constexpr quint16 EPB_FLAGS = 2;

constexpr quint8 MICROSECONDS = 6; // if_tsresol: 10^-6 s
constexpr int OPTION_MAX = 0xFFFF;

template <class T> void append(QByteArray &to, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    to.append(bytes, int(sizeof(T)));
}

void padTo32Bits(QByteArray &to)
{
    // Size 13 gets 3 zero bytes to reach 16; size 16 gets (4 - 0) % 4 = 0.
    to.append((4 - to.size() % 4) % 4, '\0');
}

void appendOption(QByteArray &to, quint16 code, const QByteArray &value)
{
    append<quint16>(to, code);
    // The length is the unpadded value size; the padding after it is not counted.
    append<quint16>(to, quint16(value.size()));
    to.append(value);
    padTo32Bits(to);
}

// UTF-8 text cut to what one option holds, never inside a character.
QByteArray optionText(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    // OPTION_MAX is the largest length the 16-bit length field holds. The cut steps back past
    // continuation bytes (10xxxxxx), so the first dropped byte starts a character. If bytes
    // 65534..65536 form one character, end stops at 65534 and 65534 bytes remain.
    if (utf8.size() > OPTION_MAX) {
        int end = OPTION_MAX;
        while (end > 0 && (quint8(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        utf8.truncate(end);
    }
    return utf8;
}

template <class T> QByteArray littleEndian(T value)
{
    QByteArray bytes;
    append(bytes, value);
    return bytes;
}

} // namespace

PcapngWriter::PcapngWriter(QIODevice &out) : out(out) {}

bool PcapngWriter::writeSectionHeader(const QString &application)
{
    QByteArray body;
    append<quint32>(body, BYTE_ORDER_MAGIC);
    append<quint16>(body, 1); // version 1.0
    append<quint16>(body, 0);
    // -1 in the 64-bit section length field.
    append<qint64>(body, -1); // section length not given
    appendOption(body, SHB_USERAPPL, optionText(application));
    appendOption(body, OPT_END, {});
    return writeBlock(SECTION_HEADER_BLOCK, body);
}

bool PcapngWriter::writeInterface(quint16 link_type, const QString &name, qint64 ts_offset_s)
{
    QByteArray body;
    append<quint16>(body, link_type);
    append<quint16>(body, 0); // reserved
    append<quint32>(body, 0); // no snapshot length limit
    appendOption(body, IF_NAME, optionText(name));
    // A one-byte value.
    appendOption(body, IF_TSRESOL, QByteArray(1, char(MICROSECONDS)));
    if (ts_offset_s != 0) {
        appendOption(body, IF_TSOFFSET, littleEndian<qint64>(ts_offset_s));
    }
    appendOption(body, OPT_END, {});
    return writeBlock(INTERFACE_BLOCK, body);
}

bool PcapngWriter::writePacket(quint32 interface_id, quint64 time_us, const QByteArray &data,
                               Direction direction, const QString &comment)
{
    QByteArray body;
    append<quint32>(body, interface_id);
    // The 64-bit time is written as its high 32 bits, then its low 32 bits.
    append<quint32>(body, quint32(time_us >> 32));
    append<quint32>(body, quint32(time_us));
    // Both lengths equal the data size because the whole packet is kept; the interface sets no
    // snapshot limit.
    append<quint32>(body, quint32(data.size())); // captured
    append<quint32>(body, quint32(data.size())); // on the wire
    body.append(data);
    // The packet data is padded to 32 bits before the options begin.
    padTo32Bits(body);
    appendOption(body, EPB_FLAGS, littleEndian<quint32>(quint32(direction)));
    if (!comment.isEmpty()) {
        appendOption(body, OPT_COMMENT, optionText(comment));
    }
    appendOption(body, OPT_END, {});
    return writeBlock(ENHANCED_PACKET_BLOCK, body);
}

bool PcapngWriter::writeBlock(quint32 type, const QByteArray &body)
{
    // Type, total length, body, total length again: a reader can walk backwards too.
    const quint32 total = quint32(body.size()) + 12;
    QByteArray block;
    block.reserve(int(total));
    append<quint32>(block, type);
    append<quint32>(block, total);
    block.append(body);
    append<quint32>(block, total);
    // True only if the device took the whole block; a short write leaves a partial block in the
    // output.
    return out.write(block) == block.size();
}
