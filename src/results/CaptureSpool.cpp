/*
 * Frames go through a QDataStream into a temporary file, which is made when the first frame with
 * bytes arrives. saveTo reads them back from the start of that file into a CaptureWriter that
 * writes through ReplacingFile, and commits only when every frame was written. The first read or
 * write error is kept in failure: it stops further appends and is returned by every save until
 * clear() drops the file and resets the stream. After a replay the read position goes back to the
 * end of the file, so appends carry on after the last frame.
 */
#include "CaptureSpool.h"

#include "CaptureWriter.h"
#include "RfToolVersion.h"
#include "fun/ReplacingFile.h"

#include <QTemporaryFile>

namespace {

// This class both writes and reads the spool, so one fixed stream version keeps the encoding of
// qint64, QByteArray and QString the same on both sides.
constexpr QDataStream::Version SPOOL_VERSION = QDataStream::Qt_5_15;

QString fileError(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(path, reason);
}

} // namespace

CaptureSpool::CaptureSpool(const QString &folder) : folder(folder)
{
    stream.setVersion(SPOOL_VERSION);
}

CaptureSpool::~CaptureSpool() = default;

void CaptureSpool::append(const CaptureFrame &frame)
{
    // Once failure is set nothing more is kept, so frames stays equal to the number of whole
    // frames that can be read back.
    if (frame.bytes.isEmpty() || !failure.isEmpty()) {
        return;
    }
    if (!file) {
        // QTemporaryFile replaces XXXXXX with a unique part; the file is removed when the object
        // is destroyed, which happens in clear() and with the spool.
        file = std::make_unique<QTemporaryFile>(
            QDir(folder).filePath(QStringLiteral(RFTOOL_NAME "-capture-XXXXXX")));
        if (!file->open()) {
            failure = fileError(file->fileTemplate(), file->errorString());
            file.reset();
            return;
        }
        stream.setDevice(file.get());
    }
    stream << frame.time_us << quint8(frame.direction) << quint8(frame.kind) << frame.bytes
           << frame.comment;
    // A failed write may leave part of a frame in the file, but frames is not increased, so the
    // replay never reads that part.
    if (stream.status() != QDataStream::Ok) {
        failure = fileError(file->fileName(), file->errorString());
        return;
    }
    // The earliest time over all frames kept, with the first frame setting it: times 5, 3 and 9
    // leave 3. earliest_us needs no reset in clear(), because the next append sees frames == 0.
    earliest_us = frames == 0 ? frame.time_us : qMin(earliest_us, frame.time_us);
    ++frames;
}

void CaptureSpool::clear()
{
    // The stream is detached before the file is destroyed so it never refers to a deleted device,
    // and resetStatus clears any write error so the next file starts with an Ok status.
    stream.setDevice(nullptr);
    stream.resetStatus();
    file.reset();
    frames = 0;
    failure.clear();
}

CaptureSpool::Saved CaptureSpool::saveTo(const QString &path)
{
    Saved saved;
    ReplacingFile out(path);
    if (!out.open()) {
        saved.error = fileError(path, out.errorString());
        return saved;
    }
    // writeCapture fills the packet counts even when it fails, so saved reports how far the write
    // got.
    saved.error = writeCapture(out.device(), path, saved);
    if (saved.error.isEmpty() && !out.commit()) {
        saved.error = fileError(path, out.errorString());
    }
    // Not committed: the new file goes with out, and the name keeps what it held.
    saved.ok = saved.error.isEmpty();
    return saved;
}

QString CaptureSpool::writeCapture(QIODevice &out, const QString &path, Saved &saved)
{
    // A spool that has failed cannot be replayed in full, so no header is written at all.
    if (!failure.isEmpty()) {
        return failure;
    }
    CaptureWriter writer(out, earliest_us);
    bool ok = writer.writeHeader();
    // With no frame appended there is no file yet, and the capture is the header alone.
    if (ok && file) {
        // The flush sends the stream's buffered writes to the file before the seek back, so the
        // second stream reads every frame.
        if (!file->flush() || !file->seek(0)) {
            return fileError(file->fileName(), file->errorString());
        }
        QDataStream in(file.get());
        in.setVersion(SPOOL_VERSION);
        // The loop reads exactly frames records and stops at the first frame the writer refuses.
        for (int i = 0; i < frames && ok; ++i) {
            CaptureFrame frame;
            quint8 direction = 0;
            quint8 kind = 0;
            in >> frame.time_us >> direction >> kind >> frame.bytes >> frame.comment;
            if (in.status() != QDataStream::Ok) {
                // A read error is kept as failure like a write error, so every later save reports
                // it too.
                failure = fileError(file->fileName(), file->errorString());
                return failure;
            }
            // append wrote both enums as their underlying byte values, so casting back gives the
            // same enumerators.
            frame.direction = CaptureFrame::Direction(direction);
            frame.kind = CaptureFrame::Kind(kind);
            ok = writer.writeFrame(frame);
        }
        // Later frames go on at the end.
        if (!file->seek(file->size())) {
            failure = fileError(file->fileName(), file->errorString());
        }
    }
    saved.hci_packets = writer.hciPackets();
    saved.vendor_frames = writer.vendorFrames();
    // Here ok is false only when the writer failed on out, so the error names the destination path
    // and not the spool.
    if (!ok) {
        return fileError(path, out.errorString());
    }
    return QString();
}
