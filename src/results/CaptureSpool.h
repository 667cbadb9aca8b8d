#pragma once

#include "CaptureFrame.h"

#include <QDataStream>
#include <QDir>
#include <QString>

#include <memory>

class QIODevice;
class QTemporaryFile;

// The frames of the communication log since it was last emptied, kept in a temporary file
// instead of memory, so a long run costs no memory, and saved as a pcapng capture
// (CaptureWriter). The temporary file is made for the first frame and removed by clear() and
// with the spool. One thread.
class CaptureSpool
{
public:
    struct Saved
    {
        bool ok = false;
        int hci_packets = 0;
        int vendor_frames = 0;
        QString error; // names the file and the reason
    };

    // folder: where the temporary file is made.
    explicit CaptureSpool(const QString &folder = QDir::tempPath());
    ~CaptureSpool();
    CaptureSpool(const CaptureSpool &) = delete;
    CaptureSpool &operator=(const CaptureSpool &) = delete;

    // A frame without bytes is left out. Once the temporary file cannot be written, frames are
    // no longer kept and saveTo says why, until clear().
    void append(const CaptureFrame &frame);
    void clear();
    int size() const { return frames; }

    // Writes every frame kept to path through ReplacingFile: whatever is at path, a symbolic
    // link included, is replaced, never written through, and a failed save changes nothing.
    Saved saveTo(const QString &path);

private:
    // The capture into out: empty, or what failed (the file named: path for out).
    QString writeCapture(QIODevice &out, const QString &path, Saved &saved);

    const QString folder;
    std::unique_ptr<QTemporaryFile> file;
    QDataStream stream;
    int frames = 0;
    qint64 earliest_us = 0;
    QString failure;
};
