#pragma once

#include "CommandResult.h"
#include "EngineLog.h"
#include "fun/ByteList.h"
#include "language/view_str.h"
#include "rf_test/CaptureRecorder.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class RfTestDlg;

// The test log and the communication log of the RF test dialog: the test engine's entries
// (showTestEntry, showCommEntry) as coloured HTML, and the panes' save menu. logViewUpdateView
// and tranLogUpdateView may be called from any thread: they emit the dialog's log signal and
// sleep 10 ms; the panes are written only by the slots setLogView and setTranLogView on the
// GUI thread. Everything else is GUI thread.
class LogViewCtrl final : public QObject
{
    Q_OBJECT

public:
    // Pause after each emitted entry: a test thread logs at most one entry per 10 ms.
    static constexpr int LOG_PAUSE_MS = 10;
    // The whole log of the window's session, both panes as plain text, in the per-user data
    // folder (the older files beside it as RollingLogFile rotates them).
    static QString sessionLogPath();

    // The panes keep LogPaneFile's default number of entries until setPaneEntryLimit.
    explicit LogViewCtrl(RfTestDlg *face);

    // Style sheet, no undo history and the context menu of both panes.
    void initFaceView();
    // Entries each pane keeps (one block per entry); older ones leave the pane, and the
    // session's log file keeps them.
    void setPaneEntryLimit(int entries);
    void showLogMenuOutput();
    // Asks for a file and saves both panes to it; every failure ends in the failure box.
    void saveLogToFile();
    // saveLogToFile without the dialog: ".txt" is appended to a path without extension, the
    // file is written and opened with its program. False, with the failure box shown, for an
    // empty test log or a file that cannot be written; the panes never change.
    bool saveLogToPath(const QString &path);
    // The communication log of the last run as one pcapng capture (HCI packets and vendor
    // frames, CaptureWriter): asks for a file; every failure ends in the failure box.
    void saveCaptureToFile();
    // saveCaptureToFile without the dialog, into path exactly; false, with the failure box
    // shown, when the last run exchanged nothing or the file cannot be written.
    bool saveCaptureToPath(const QString &path);
    // Opens the session's log file with its program; the failure box when there is none yet.
    void openSessionLog();

    void setLogView(const QString &text, bool clear);
    void setTranLogView(const QString &text, bool clear);
    // The test engine's entries, written into their panes as coloured HTML.
    void showTestEntry(const TestLogEntry &entry);
    void showCommEntry(const CommLogEntry &entry);
    // A line of spans as HTML: each span's text (after its language text) in its colour.
    static QString lineHtml(const LogLine &line);

    void logViewUpdateView(const QString &text, bool clear = false);
    void tranLogUpdateView(const QString &text, bool clear = false);

    // The entries, from a time text as getNowTimeStr gives it. Any thread.
    static QString timeStampHtml(const QString &now);
    static QString cmdLogEntry(const QString &now, const QString &title, const QStringList &params);
    static QString cmdTranEntry(const QString &now, const ByteList &cmd);
    static QString rxTranEntry(const QString &now, const ByteList &data);
    // Nothing when the entry is left out (CMD_OK, no result text, show flag clear).
    static std::optional<QString> resultLogEntry(int result, const QString &ret_str,
                                                 const QString &cmd_str, bool log_view);
    // The saved file: both sections under their titles between 66-dash lines, UTF-8, LF.
    static QByteArray logFileContent(const QString &test_log, const QString &tran_log);

private:
    bool writeLogs(const QString &path, const QString &test_log, const QString &tran_log);
    // title_key: the text key of the box's title, the menu entry that failed.
    void showSaveFailure(const QString &detail,
                         const char *title_key = view_str::LOG_SAVE_TO_FILE_STR);

    RfTestDlg *face;
    // The frames of the communication pane as bytes, emptied with the pane.
    CaptureRecorder capture;
};
