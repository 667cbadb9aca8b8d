#pragma once

#include "CaptureFrame.h"
#include "CaptureSpool.h"
#include "EngineLog.h"

#include <QString>

// The capture of the communication log: the test engine's entries as capture frames, from the
// first command of the run on (the communication pane's clear), kept in a spool so a long run
// costs no memory. Each frame's comment is the title of the test-log command it belongs to.
// One thread.
class CaptureRecorder
{
public:
    void testEntry(const TestLogEntry &entry);
    // kind: what the run exchanges (HCI packets, or vendor frames such as 2.4G commands).
    void commEntry(const CommLogEntry &entry, CaptureFrame::Kind kind);

    int size() const { return spool.size(); }
    CaptureSpool::Saved saveTo(const QString &path) { return spool.saveTo(path); }

private:
    CaptureSpool spool;
    // The title of the command being exchanged; empty once its result is logged.
    QString title;
};
