#pragma once

#include "CommandResult.h"
#include "EngineLog.h"
#include "fun/ByteList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class RfTestDlg;

// The test log and the communication log of the RF test dialog. The logging operations
// (setCmdSendLogView, setRxLogView, setResultLogView, logViewUpdateView, tranLogUpdateView)
// may be called from any thread: they build the HTML entry, emit the dialog's log signal and
// sleep 10 ms; the panes are written only by the slots setLogView and setTranLogView on the
// GUI thread, so each pane gets its entries in emission order. Everything else is GUI thread.
//
// Callers log one exchange as setCmdSendLogView right after the send, setRxLogView when a
// reply was read, setResultLogView last; the first command of a test passes first = true,
// which empties both panes.
class LogViewCtrl final : public QObject
{
    Q_OBJECT

public:
    // Pause after each emitted entry: a test thread logs at most one entry per 10 ms.
    static constexpr int LOG_PAUSE_MS = 10;

    explicit LogViewCtrl(RfTestDlg *face);

    // Style sheet, no undo history, and the context menu of both panes.
    void initFaceView();
    void showLogMenuOutput();
    // Asks for a file and saves both panes to it; every failure ends in the failure box.
    void saveLogToFile();
    // saveLogToFile without the dialog: ".txt" is appended to a path without extension, the
    // file is written and opened with its program. False, with the failure box shown, for an
    // empty test log or a file that cannot be written; the panes never change.
    bool saveLogToPath(const QString &path);

    void setLogView(const QString &text, bool clear);
    void setTranLogView(const QString &text, bool clear);
    // The test engine's entries, written into their panes as coloured HTML.
    void showTestEntry(const TestLogEntry &entry);
    void showCommEntry(const CommLogEntry &entry);
    // A line of spans as HTML: each span's text (after its language text) in its colour.
    static QString lineHtml(const LogLine &line);

    void logViewUpdateView(const QString &text, bool clear = false);
    void tranLogUpdateView(const QString &text, bool clear = false);
    void setCmdSendLogView(const ByteList &cmd, const QString &title,
                           const QStringList &params = QStringList(), bool first = false,
                           bool log_view = true);
    void setRxLogView(const ByteList &data);
    void setResultLogView(int result, const QString &ret_str = QString(),
                          const QString &cmd_str = QString(), bool log_view = true);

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
    void showSaveFailure(const QString &detail);

    RfTestDlg *face;
};
