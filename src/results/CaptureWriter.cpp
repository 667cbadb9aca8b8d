/*
 * Writes capture frames to pcap files through libpcap, which is loaded the first time a capture is
 * saved. HCI frames go to the given path with link type 201. When any 2.4G frame has bytes, those
 * frames go to a second file next to it with link type 147. Each record is a 4-byte big-endian
 * direction word followed by the frame bytes, cut to the snap length. A build without libpcap
 * fails every write and says why, and a failure on the first file means the second is not
 * attempted.
 */
#include "CaptureWriter.h"

#include "fun/LazyLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef RFTOOL_HAVE_PCAP
#include <pcap/pcap.h>
#endif

#include <algorithm>
#include <memory>

namespace {

constexpr int kLinkHciH4WithPhdr = 201;
constexpr int kLinkUser0 = 147;

#ifdef RFTOOL_HAVE_PCAP
constexpr int kSnapLen = 65535;

// The libpcap functions in use, opened when the first capture is saved: loading libpcap and its
// dependencies at every start would slow the start for a feature few runs use.
struct Pcap
{
    pcap_t *(*open_dead)(int link_type, int snap_len) = nullptr;
    void (*close)(pcap_t *pcap) = nullptr;
    pcap_dumper_t *(*dump_open)(pcap_t *pcap, const char *path) = nullptr;
    void (*dump)(u_char *dumper, const pcap_pkthdr *header, const u_char *bytes) = nullptr;
    int (*dump_flush)(pcap_dumper_t *dumper) = nullptr;
    void (*dump_close)(pcap_dumper_t *dumper) = nullptr;
    char *(*geterr)(pcap_t *pcap) = nullptr;
};

// Null when libpcap cannot be loaded.
const Pcap *pcap()
{
    // The lambda binds each libpcap entry point by its exported name; the result is null when
    // libpcap cannot be loaded, as the comment above says.
    return LazyLibrary::functionsOnce<Pcap>(
        {{QStringLiteral("pcap"), QStringLiteral("0.8")},
         {QStringLiteral("pcap"), QStringLiteral("1")},
         {QStringLiteral("wpcap"), QString()}},
        [](LazyLibrary &library, Pcap &functions) {
            library.resolve(functions.open_dead, "pcap_open_dead");
            library.resolve(functions.close, "pcap_close");
            library.resolve(functions.dump_open, "pcap_dump_open");
            library.resolve(functions.dump, "pcap_dump");
            library.resolve(functions.dump_flush, "pcap_dump_flush");
            library.resolve(functions.dump_close, "pcap_dump_close");
            library.resolve(functions.geterr, "pcap_geterr");
        });
}

// Writes the frames of one kind to one file; the frame count, or -1 with error set.
int writeFile(const QString &path, int link_type, CaptureFrame::Kind kind,
              const QVector<CaptureFrame> &frames, QString &error)
{
    const Pcap *api = pcap();
    if (api == nullptr) {
        error = QStringLiteral("libpcap could not be loaded");
        return -1;
    }
    // Both handles are owned by unique_ptrs with libpcap's close functions as deleters, so every
    // return path closes them, and because locals are destroyed in reverse order the dumper is
    // closed before the pcap handle.
    std::unique_ptr<pcap_t, void (*)(pcap_t *)> pcap(api->open_dead(link_type, kSnapLen),
                                                     api->close);
    if (!pcap) {
        error = QStringLiteral("pcap_open_dead failed");
        return -1;
    }
    std::unique_ptr<pcap_dumper_t, void (*)(pcap_dumper_t *)> dumper(
        api->dump_open(pcap.get(), QFile::encodeName(path).constData()), api->dump_close);
    if (!dumper) {
        error = QString::fromLocal8Bit(api->geterr(pcap.get()));
        return -1;
    }
    int count = 0;
    for (const CaptureFrame &f : frames) {
        // Frames of the other kind and frames without bytes are skipped, so count is the number of
        // records in this file only.
        if (f.kind != kind || f.bytes.isEmpty()) {
            continue;
        }
        const quint32 direction = quint32(f.direction);
        // The direction goes first as a big-endian 32-bit word: Sent gives 00 00 00 00 and
        // Received gives 00 00 00 01.
        QByteArray record(4, '\0');
        record[0] = char(direction >> 24);
        record[1] = char(direction >> 16);
        record[2] = char(direction >> 8);
        record[3] = char(direction);
        // Cutting the bytes at kSnapLen - 4 keeps the record, header included, within the snap
        // length, while len still counts the uncut size: a 70000-byte frame gets caplen 65535 and
        // len 70004.
        record += f.bytes.left(kSnapLen - 4);

        // The time is split into seconds and microseconds: us = 1500000 gives tv_sec 1 and tv_usec
        // 500000. An invalid time is written as 0.
        const qint64 us = f.time.isValid() ? f.time.toMSecsSinceEpoch() * 1000 : 0;
        pcap_pkthdr header{};
        header.ts.tv_sec = time_t(us / 1000000);
        header.ts.tv_usec = suseconds_t(us % 1000000);
        header.caplen = bpf_u_int32(record.size());
        header.len = bpf_u_int32(4 + f.bytes.size());
        api->dump(reinterpret_cast<u_char *>(dumper.get()), &header,
                  reinterpret_cast<const u_char *>(record.constData()));
        ++count;
    }
    // pcap_dump returns nothing, so a write error can only show at the flush.
    if (api->dump_flush(dumper.get()) != 0) {
        error = QStringLiteral("could not write %1").arg(path);
        return -1;
    }
    return count;
}
#else
// A build without libpcap (Windows) saves no capture.
int writeFile(const QString &, int, CaptureFrame::Kind, const QVector<CaptureFrame> &,
              QString &error)
{
    error = QStringLiteral("this build has no libpcap to write captures with");
    return -1;
}
#endif

} // namespace

QString CaptureWriter::rf24gPathFor(const QString &path)
{
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix: /logs/run.v2.pcap gives /logs/run.v2-24g.pcap.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-24g.pcap"));
}

CaptureWriter::Result CaptureWriter::write(const QString &path, const QVector<CaptureFrame> &frames)
{
    Result result;
    result.hci_packets =
        writeFile(path, kLinkHciH4WithPhdr, CaptureFrame::Kind::Hci, frames, result.error);
    // When the HCI file fails, ok stays false and no 2.4G file is attempted.
    if (result.hci_packets < 0) {
        return result;
    }
    // The second file is made only when at least one record would go into it, so a log without
    // 2.4G frames leaves rf24g_path empty.
    const bool has_24g = std::any_of(frames.begin(), frames.end(), [](const CaptureFrame &f) {
        return f.kind == CaptureFrame::Kind::Rf24g && !f.bytes.isEmpty();
    });
    if (has_24g) {
        result.rf24g_path = rf24gPathFor(path);
        result.rf24g_frames = writeFile(result.rf24g_path, kLinkUser0, CaptureFrame::Kind::Rf24g,
                                        frames, result.error);
        if (result.rf24g_frames < 0) {
            return result;
        }
    }
    result.ok = true;
    return result;
}
