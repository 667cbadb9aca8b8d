/*
 * Records the communication log's frames into a spool for capture saving, tagging each frame with
 * the title of the test-log command it was exchanged for. Test entries only set or clear that
 * title; comm entries become frames.
 */
#include "rf_test/CaptureRecorder.h"

void CaptureRecorder::testEntry(const TestLogEntry &entry)
{
    switch (entry.kind) {
    case TestLogEntry::Kind::Command:
        title = entry.title;
        return;
    case TestLogEntry::Kind::Result:
    case TestLogEntry::Kind::Clear:
        title.clear();
        return;
    case TestLogEntry::Kind::Note:
        return;
    }
}

void CaptureRecorder::commEntry(const CommLogEntry &entry, CaptureFrame::Kind kind)
{
    // Either a Clear entry or an entry flagged clear empties the spool; a flagged Sent or Received
    // entry is then kept as the first frame of the new capture.
    if (entry.kind == CommLogEntry::Kind::Clear || entry.clear) {
        spool.clear();
    }
    if (entry.kind == CommLogEntry::Kind::Clear) {
        return;
    }
    CaptureFrame frame;
    frame.time_us = entry.time_us;
    frame.direction = entry.kind == CommLogEntry::Kind::Sent ? CaptureFrame::Direction::Sent
                                                             : CaptureFrame::Direction::Received;
    frame.kind = kind;
    frame.bytes = QByteArray(reinterpret_cast<const char *>(entry.bytes.data()),
                             static_cast<int>(entry.bytes.size()));
    // Frames exchanged after a Result or Clear entry get an empty comment.
    frame.comment = title;
    spool.append(frame);
}
