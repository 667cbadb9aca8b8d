#include "CaptureSpool.h"

#include "CaptureWriter.h"
#include "RfToolVersion.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

constexpr QDataStream::Version SPOOL_VERSION = QDataStream::Qt_5_15;
// Tries at a free name for the new file beside the saved one.
constexpr int NEW_NAME_TRIES = 16;

QString fileError(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(path, reason);
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::u8path(path.toStdString());
}

// Opens a file that did not exist (never through a link) beside path; closed on failure.
bool openNewBeside(const QString &path, QFile &file)
{
    for (int i = 0; i < NEW_NAME_TRIES; ++i) {
        file.setFileName(path +
                         QStringLiteral(".%1.part")
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (file.open(QIODevice::NewOnly)) {
            return true;
        }
    }
    return false;
}

} // namespace

CaptureSpool::CaptureSpool(const QString &folder) : folder(folder)
{
    stream.setVersion(SPOOL_VERSION);
}

CaptureSpool::~CaptureSpool() = default;

void CaptureSpool::append(const CaptureFrame &frame)
{
    if (frame.bytes.isEmpty() || !failure.isEmpty()) {
        return;
    }
    if (!file) {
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
    if (stream.status() != QDataStream::Ok) {
        failure = fileError(file->fileName(), file->errorString());
        return;
    }
    earliest_us = frames == 0 ? frame.time_us : qMin(earliest_us, frame.time_us);
    ++frames;
}

void CaptureSpool::clear()
{
    stream.setDevice(nullptr);
    stream.resetStatus();
    file.reset();
    frames = 0;
    failure.clear();
}

CaptureSpool::Saved CaptureSpool::saveTo(const QString &path)
{
    Saved saved;
    QFile out;
    if (!openNewBeside(path, out)) {
        saved.error = fileError(path, out.errorString());
        return saved;
    }
    saved.error = writeCapture(out, path, saved);
    if (saved.error.isEmpty()) {
        out.close();
        std::error_code error;
        std::filesystem::rename(fsPath(out.fileName()), fsPath(path), error);
        if (!error) {
            saved.ok = true;
            return saved;
        }
        saved.error = fileError(path, QString::fromLocal8Bit(error.message().c_str()));
    }
    out.remove();
    return saved;
}

QString CaptureSpool::writeCapture(QFileDevice &out, const QString &path, Saved &saved)
{
    if (!failure.isEmpty()) {
        return failure;
    }
    CaptureWriter writer(out, earliest_us);
    bool ok = writer.writeHeader();
    if (ok && file) {
        if (!file->flush() || !file->seek(0)) {
            return fileError(file->fileName(), file->errorString());
        }
        QDataStream in(file.get());
        in.setVersion(SPOOL_VERSION);
        for (int i = 0; i < frames && ok; ++i) {
            CaptureFrame frame;
            quint8 direction = 0;
            quint8 kind = 0;
            in >> frame.time_us >> direction >> kind >> frame.bytes >> frame.comment;
            if (in.status() != QDataStream::Ok) {
                failure = fileError(file->fileName(), file->errorString());
                return failure;
            }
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
    if (!ok || !out.flush()) {
        return fileError(path, out.errorString());
    }
    return QString();
}
