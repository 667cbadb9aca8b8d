/*
 * Turns the test engine's log entries into coloured HTML for the test-log pane and the
 * communication pane, and offers both panes' save and open menu. Every entry also reaches the
 * CaptureRecorder, whose spool backs the pcapng save, so the capture follows the communication
 * pane's clears. Worker threads go through logViewUpdateView and tranLogUpdateView, which hand the
 * HTML to the dialog and pause; setLogView and setTranLogView do the pane writing. Save failures
 * of every kind end in showSaveFailure's box, titled by the menu entry that failed.
 */
#include "rf_test/LogViewCtrl.h"

#include "LogPaneFile.h"
#include "fun/Fun.h"
#include "fun/ReplacingFile.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "res/Font.h"
#include "res/StyleSheets.h"
#include "rf_test/RfTestDlg.h"

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardPaths>

#include <chrono>
#include <thread>

namespace {

using gol::colored;

// Colours of an entry's parts: the sent arrow and sent bytes differ, while a received entry uses
// one colour for both.
const QColor TIME_COLOR(150, 150, 150);
const QColor TITLE_COLOR(0, 0, 255);
const QColor SEND_ARROW_COLOR(255, 127, 0);
const QColor SEND_BYTES_COLOR(0, 0, 255);
const QColor RECEIVE_COLOR(0, 205, 0);
const QColor TIMEOUT_COLOR(200, 127, 0);

// The same prefix the parameter and result lines are joined with, so every continuation line of an
// entry starts with ">>> ".
const QString RESULT_PREFIX = QStringLiteral(">>> ");

void pause()
{
    // Blocks the calling thread for LOG_PAUSE_MS, which caps a logging thread at one entry per 10
    // ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(LogViewCtrl::LOG_PAUSE_MS));
}

} // namespace

LogViewCtrl::LogViewCtrl(RfTestDlg *face) : face(face)
{
    // Touches the panes at once, so the dialog's panes must exist before this controller is made.
    setPaneEntryLimit(LogPaneFile::DEFAULT_ENTRIES);
}

void LogViewCtrl::initFaceView()
{
    for (QPlainTextEdit *pane : {face->rfTestLogPTE, face->rfTranLogPTE}) {
        pane->setStyleSheet(scroll_bar_content);
        // An undo history would keep a second copy of every entry.
        pane->setUndoRedoEnabled(false);
        // A right click emits customContextMenuRequested instead of showing the default menu,
        // which routes it to showLogMenuOutput.
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pane, &QPlainTextEdit::customContextMenuRequested, this,
                &LogViewCtrl::showLogMenuOutput);
    }
}

void LogViewCtrl::setPaneEntryLimit(int entries)
{
    for (QPlainTextEdit *pane : {face->rfTestLogPTE, face->rfTranLogPTE}) {
        // QPlainTextEdit drops its oldest blocks once the count is exceeded; a limit of 0 removes
        // the cap.
        pane->setMaximumBlockCount(entries);
    }
}

void LogViewCtrl::showLogMenuOutput()
{
    // The menu lives on the stack and exec blocks until it closes, so the three actions exist only
    // while it is open.
    QMenu menu(face);
    QAction *save_action = menu.addAction(Fun::getStyleIcon(43),
                                          gol::language->getStr(view_str::LOG_SAVE_TO_FILE_STR));
    connect(save_action, &QAction::triggered, this, &LogViewCtrl::saveLogToFile);
    QAction *capture_action = menu.addAction(Fun::getStyleIcon(43),
                                             gol::language->getStr(view_str::LOG_SAVE_CAPTURE_STR));
    connect(capture_action, &QAction::triggered, this, &LogViewCtrl::saveCaptureToFile);
    QAction *session_action =
        menu.addAction(gol::language->getStr(view_str::LOG_OPEN_SESSION_LOG_STR));
    connect(session_action, &QAction::triggered, this, &LogViewCtrl::openSessionLog);
    menu.exec(QCursor::pos());
}

QString LogViewCtrl::sessionLogPath()
{
    // Fixed path under the per-user application data folder: ".../logs/session.log".
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/logs/session.log");
}

void LogViewCtrl::openSessionLog()
{
    const QString path = sessionLogPath();
    // isFile is false both for a missing file and for a directory at that path; either shows
    // NO_LOG_STR under the open entry's title.
    if (!QFileInfo(path).isFile()) {
        showSaveFailure(gol::language->getStr(view_str::NO_LOG_STR),
                        view_str::LOG_OPEN_SESSION_LOG_STR);
        return;
    }
    Fun::openRun(path);
}

void LogViewCtrl::saveLogToFile()
{
    // The texts are taken before the dialog opens; a running test may go on logging meanwhile.
    const QString test_log = face->rfTestLogPTE->toPlainText();
    // An empty test log ends the save even when the communication pane has text, so the save
    // dialog never opens in that case.
    if (test_log.isEmpty()) {
        showSaveFailure(gol::language->getStr(view_str::NO_LOG_STR));
        return;
    }
    const QString tran_log = face->rfTranLogPTE->toPlainText();
    const QString path = gol::fun->getSaveFile(
        {{QStringLiteral("File"), QStringLiteral(".txt")}}, QStringLiteral("log.txt"),
        gol::language->getStr(view_str::LOG_SAVE_TO_FILE_STR));
    // An empty path from the save dialog also ends in the failure box, with no detail text.
    if (path.isEmpty()) {
        showSaveFailure(QString());
        return;
    }
    writeLogs(path, test_log, tran_log);
}

bool LogViewCtrl::saveLogToPath(const QString &path)
{
    const QString test_log = face->rfTestLogPTE->toPlainText();
    if (test_log.isEmpty()) {
        showSaveFailure(gol::language->getStr(view_str::NO_LOG_STR));
        return false;
    }
    return writeLogs(path, test_log, face->rfTranLogPTE->toPlainText());
}

bool LogViewCtrl::writeLogs(const QString &path, const QString &test_log, const QString &tran_log)
{
    // Only the file name's suffix is checked: "out" becomes "out.txt", "out.log" is kept as given.
    const QString file_path =
        QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".txt") : path;
    const QByteArray content = logFileContent(test_log, tran_log);
    // On a failed write the box is shown and the file is not opened.
    if (!ReplacingFile::write(file_path, content)) {
        showSaveFailure(QString());
        return false;
    }
    Fun::openRun(file_path);
    return true;
}

void LogViewCtrl::saveCaptureToFile()
{
    // Zero frames means nothing was exchanged since the communication pane was last cleared.
    if (capture.size() == 0) {
        showSaveFailure(gol::language->getStr(view_str::NO_LOG_STR),
                        view_str::LOG_SAVE_CAPTURE_STR);
        return;
    }
    const QString path = gol::fun->getSaveFile(
        {{QStringLiteral("pcapng"), QStringLiteral(".pcapng")}}, QStringLiteral("capture.pcapng"),
        gol::language->getStr(view_str::LOG_SAVE_CAPTURE_STR));
    if (path.isEmpty()) {
        showSaveFailure(QString(), view_str::LOG_SAVE_CAPTURE_STR);
        return;
    }
    saveCaptureToPath(path);
}

bool LogViewCtrl::saveCaptureToPath(const QString &path)
{
    if (capture.size() == 0) {
        showSaveFailure(gol::language->getStr(view_str::NO_LOG_STR),
                        view_str::LOG_SAVE_CAPTURE_STR);
        return false;
    }
    // The spool's own error text becomes the box's detail on failure.
    const CaptureSpool::Saved saved = capture.saveTo(path);
    if (!saved.ok) {
        showSaveFailure(saved.error, view_str::LOG_SAVE_CAPTURE_STR);
    }
    return saved.ok;
}

void LogViewCtrl::showSaveFailure(const QString &detail, const char *title_key)
{
    // The box's message is SAVE_FAIL_STR in FAIL_COLOR; detail is passed as the box's extra text,
    // empty for a cancelled dialog or a failed write.
    gol::main_dlg->setViewMessageBox(
        gol::language->getStr(title_key), 0, QMessageBox::Critical,
        gol::font->formatHtml(gol::language->getStr(view_str::SAVE_FAIL_STR), 4, FAIL_COLOR, true),
        detail);
}

void LogViewCtrl::setLogView(const QString &html, bool clear)
{
    if (clear) {
        face->rfTestLogPTE->clear();
    }
    face->rfTestLogPTE->appendHtml(html);
}

void LogViewCtrl::setTranLogView(const QString &html, bool clear)
{
    if (clear) {
        face->rfTranLogPTE->clear();
    }
    face->rfTranLogPTE->appendHtml(html);
}

QString LogViewCtrl::lineHtml(const LogLine &line)
{
    QString html;
    for (const LogSpan &span : line) {
        // A span's text is its language text (when text_key is set) followed by its literal text;
        // spans marked PLAIN are added uncoloured.
        const QString text =
            (span.text_key != nullptr ? gol::text(span.text_key) : QString()) + span.text;
        html += span.rgb == LogSpan::PLAIN ? text : colored(text, QColor::fromRgb(span.rgb));
    }
    return html;
}

void LogViewCtrl::showTestEntry(const TestLogEntry &entry)
{
    // The recorder sees every test entry, shown or not, so frame comments follow commands whose
    // log_view flag is clear.
    capture.testEntry(entry);
    switch (entry.kind) {
    case TestLogEntry::Kind::Command: {
        // A command kept out of the view still applies its clear flag to the pane.
        if (!entry.log_view) {
            if (entry.clear) {
                setLogView(QString(), true);
            }
            return;
        }
        QStringList params;
        for (const LogLine &line : entry.lines) {
            params.append(lineHtml(line));
        }
        setLogView(cmdLogEntry(entry.time, entry.title, params), entry.clear);
        return;
    }
    case TestLogEntry::Kind::Result: {
        QStringList lines;
        for (const LogLine &line : entry.lines) {
            lines.append(lineHtml(line));
        }
        const std::optional<QString> html = resultLogEntry(
            entry.code, lines.join(QStringLiteral("<br>>>> ")), entry.title, entry.log_view);
        if (html) {
            setLogView(*html, false);
        }
        return;
    }
    case TestLogEntry::Kind::Note:
        // A note shows only its first line; value(0) gives an empty line when there is none, so
        // the note is then just the time stamp.
        setLogView(timeStampHtml(entry.time) + QLatin1Char(' ') + lineHtml(entry.lines.value(0)),
                   false);
        return;
    case TestLogEntry::Kind::Clear:
        setLogView(QString(), true);
        return;
    }
}

void LogViewCtrl::showCommEntry(const CommLogEntry &entry)
{
    // The frame kind follows the dialog's device mode: HCI packets for the Bluetooth mode, vendor
    // frames for any other.
    capture.commEntry(entry, face->device_mode == BLUETOOTH_DEVICE
                                 ? CaptureFrame::Kind::Hci
                                 : CaptureFrame::Kind::VendorFrame);
    switch (entry.kind) {
    case CommLogEntry::Kind::Sent:
        // Only a sent entry can clear the pane before it is appended; received entries always
        // append.
        setTranLogView(cmdTranEntry(entry.time, entry.bytes), entry.clear);
        return;
    case CommLogEntry::Kind::Received:
        setTranLogView(rxTranEntry(entry.time, entry.bytes), false);
        return;
    case CommLogEntry::Kind::Clear:
        setTranLogView(QString(), true);
        return;
    }
}

void LogViewCtrl::logViewUpdateView(const QString &html, bool clear)
{
    // Callable from any thread: the dialog forwards the HTML to the GUI thread's setLogView, and
    // the calling thread then sleeps.
    face->sendRfTestLogView(html, clear);
    pause();
}

void LogViewCtrl::tranLogUpdateView(const QString &html, bool clear)
{
    face->sendRfTestTranLogView(html, clear);
    pause();
}

QString LogViewCtrl::timeStampHtml(const QString &now)
{
    return colored(QLatin1Char('[') + now + QLatin1Char(']'), TIME_COLOR);
}

QString LogViewCtrl::cmdLogEntry(const QString &now, const QString &title,
                                 const QStringList &params)
{
    // Example: now "12:00:01", title "Tx" gives the grey "[12:00:01]", a space and the blue title,
    // then one "<br>>>> " line per parameter.
    QString entry = timeStampHtml(now) + QLatin1Char(' ') + colored(title, TITLE_COLOR);
    for (const QString &param : params) {
        entry += QStringLiteral("<br>>>> ") + param;
    }
    return entry;
}

QString LogViewCtrl::cmdTranEntry(const QString &now, const ByteList &cmd)
{
    // The arrow is written as entities so the HTML shows "->:" instead of opening a tag; received
    // entries use "<-:".
    return timeStampHtml(now) + colored(QStringLiteral("-&gt;:"), SEND_ARROW_COLOR) +
           QLatin1Char(' ') + colored(Fun::getHexStr(cmd), SEND_BYTES_COLOR);
}

QString LogViewCtrl::rxTranEntry(const QString &now, const ByteList &data)
{
    return timeStampHtml(now) + colored(QStringLiteral("&lt;-:"), RECEIVE_COLOR) +
           QLatin1Char(' ') + colored(Fun::getHexStr(data), RECEIVE_COLOR);
}

std::optional<QString> LogViewCtrl::resultLogEntry(int result, const QString &ret_str,
                                                   const QString &cmd_str, bool log_view)
{
    QString entry;
    // Success: with no result text the entry exists only when the command was shown; with text, a
    // shown command gets the success word and the text on two lines, a hidden one only the text.
    if (result == CMD_OK) {
        const QString success =
            colored(gol::language->getStr(view_str::SUCCESS_W_STR), SUCCESS_COLOR);
        if (ret_str.isEmpty()) {
            if (!log_view) {
                return std::nullopt;
            }
            entry = RESULT_PREFIX + success;
        } else if (log_view) {
            entry = RESULT_PREFIX + success + QStringLiteral("<br>") + RESULT_PREFIX + ret_str;
        } else {
            entry = RESULT_PREFIX + ret_str;
        }
    } else if (result == CMD_SEND_FAIL || result == CMD_RPT_FAIL) {
        const char *key =
            result == CMD_SEND_FAIL ? view_str::SEND_FAIL_STR : view_str::RPT_FAIL_STR;
        const QString failure = RESULT_PREFIX + colored(gol::language->getStr(key), FAIL_COLOR);
        // When the command line was not shown (log_view clear, so showTestEntry skipped it), the
        // failure is preceded by the command's title in blue so the reader knows what failed.
        entry =
            log_view ? failure : colored(cmd_str, TITLE_COLOR) + QStringLiteral("<br>") + failure;
    } else {
        // Every result code other than CMD_OK, CMD_SEND_FAIL and CMD_RPT_FAIL is reported as a
        // timeout without report.
        entry = RESULT_PREFIX +
                colored(gol::language->getStr(view_str::TIMEOUT_NO_RPT_STR), TIMEOUT_COLOR);
    }
    // The trailing "<br>" leaves an empty line after each result inside its block.
    return entry + QStringLiteral("<br>");
}

QByteArray LogViewCtrl::logFileContent(const QString &test_log, const QString &tran_log)
{
    // A rule is 66 dashes and a LF; each section title sits between two rules, and the test log is
    // followed directly by the next rule.
    const QString rule = QString(66, QLatin1Char('-')) + QLatin1Char('\n');
    const QString content = rule + gol::language->getStr(view_str::LOG_VIEW_STR) +
                            QLatin1Char('\n') + rule + test_log + rule +
                            gol::language->getStr(view_str::TRAN_LOG_VIEW_STR) + QLatin1Char('\n') +
                            rule + tran_log;
    return content.toUtf8();
}
