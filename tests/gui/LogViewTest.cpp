/*
 * Checks the RF test face's two log panes and LogViewCtrl. It pins the exact HTML of command,
 * transfer and result entries and follows EngineLogger entries into the panes, either directly or
 * queued from a worker thread. It also covers saving both panes to a file with its failure boxes
 * and the opening of the written file, the pane limit read from the file beside the settings, and
 * the session log with its menu entry. The LogView fixture resets GuiContext and builds a MainDlg
 * on SimBackend, so each test starts in Chinese with fresh panes; tests that compare English text
 * switch language first.
 */
#include "GuiContext.h"
#include "MessageBoxAnswerer.h"

#include "EngineLogger.h"
#include "LogPaneFile.h"
#include "SimBackend.h"
#include "fun/RollingLogFile.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/AppStart.h"
#include "main_face/LogPaneEcho.h"
#include "main_face/MainDlg.h"
#include "res/Font.h"
#include "rf_test/LogViewCtrl.h"
#include "rf_test/RfTestDlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace {

// A fixed time so entries compare exactly; STAMP is what timeStampHtml makes of it, the bracketed
// time in grey.
const QString NOW = QStringLiteral("2024-11-26 16:51:38.123456");
const QString STAMP = QStringLiteral("<font color=#969696>[2024-11-26 16:51:38.123456]</font>");
// The 66-dash line that frames each section title in a saved log.
const QString RULE = QString(66, QLatin1Char('-')) + QLatin1Char('\n');

// Looks a text key up in the current language, so expected texts follow whichever language a test
// set.
QString str(const char *key)
{
    return gol::language->getStr(QString::fromLatin1(key));
}

TEST(LogEntries, CommandAndReplyEntriesAreExactHtml)
{
    GuiContext::reset();
    // reset leaves Chinese, so English is chosen for the literal texts below.
    gol::language->setModel(LGM_EN);
    EXPECT_EQ(LogViewCtrl::timeStampHtml(NOW), STAMP);
    // With no parameters the entry is the stamp, a space and the blue title; each parameter adds a
    // break, >>> and the parameter's HTML as given.
    EXPECT_EQ(LogViewCtrl::cmdLogEntry(NOW, QStringLiteral("[Start Command]"), {}),
              STAMP + QStringLiteral(" <font color=#0000ff>[Start Command]</font>"));
    EXPECT_EQ(LogViewCtrl::cmdLogEntry(NOW, QStringLiteral("[LE Tx]"),
                                       {QStringLiteral("<font color=#000000>Frequency: 2402 "
                                                       "MHz</font>"),
                                        QStringLiteral("Power: 0 dBm")}),
              STAMP + QStringLiteral(" <font color=#0000ff>[LE Tx]</font><br>>>> <font "
                                     "color=#000000>Frequency: 2402 MHz</font><br>>>> Power: 0 "
                                     "dBm"));
    // Bytes appear as uppercase two-digit hex joined by spaces, with the arrows escaped as HTML;
    // no bytes give an empty font element.
    EXPECT_EQ(LogViewCtrl::cmdTranEntry(NOW, {0x0A, 0x30, 0x01, 0xFF}),
              STAMP + QStringLiteral("<font color=#ff7f00>-&gt;:</font> <font "
                                     "color=#0000ff>0A 30 01 FF</font>"));
    EXPECT_EQ(LogViewCtrl::rxTranEntry(NOW, {0x0A, 0x00}),
              STAMP + QStringLiteral("<font color=#00cd00>&lt;-:</font> <font "
                                     "color=#00cd00>0A 00</font>"));
    EXPECT_EQ(LogViewCtrl::rxTranEntry(NOW, {}),
              STAMP + QStringLiteral("<font color=#00cd00>&lt;-:</font> <font "
                                     "color=#00cd00></font>"));
}

TEST(LogEntries, ResultEntriesFollowTheCodeAndTheShowFlag)
{
    GuiContext::reset();
    gol::language->setModel(LGM_EN);
    const QString name = QStringLiteral("<font color=#0000ff>LE Tx</font>");
    const QString success = QStringLiteral(">>> <font color=#00c800>Success!</font>");
    const QString send_fail = QStringLiteral(">>> <font color=#c80000>Send failed!</font>");
    const QString reply_fail = QStringLiteral(">>> <font color=#c80000>Reply failed!</font>");
    const QString timeout = QStringLiteral(">>> <font color=#c87f00>No reply for timeout!</font>");
    // Success with no text writes nothing unless the show flag is set; with text, the flag adds
    // the success line before it. With the flag clear, send and reply failures begin with the
    // command name in blue, even an empty one. Any other code, such as 5 or -3, gives the timeout
    // line and drops the text.
    const struct
    {
        int code;
        QString ret_str;
        QString cmd_str;
        bool log_view;
        std::optional<QString> entry;
    } cases[] = {
        {CMD_OK, {}, QStringLiteral("LE Tx"), true, success + "<br>"},
        {CMD_OK, {}, QStringLiteral("LE Tx"), false, std::nullopt},
        {CMD_OK, QStringLiteral("Rx: 12"), {}, true, success + "<br>>>> Rx: 12<br>"},
        {CMD_OK, QStringLiteral("Rx: 12"), {}, false, QStringLiteral(">>> Rx: 12<br>")},
        {CMD_SEND_FAIL, {}, QStringLiteral("LE Tx"), true, send_fail + "<br>"},
        {CMD_SEND_FAIL, {}, QStringLiteral("LE Tx"), false, name + "<br>" + send_fail + "<br>"},
        {CMD_RPT_FAIL, {}, QStringLiteral("LE Tx"), true, reply_fail + "<br>"},
        {CMD_RPT_FAIL, {}, QStringLiteral("LE Tx"), false, name + "<br>" + reply_fail + "<br>"},
        {CMD_RPT_FAIL,
         {},
         {},
         false,
         QStringLiteral("<font color=#0000ff></font><br>") + reply_fail + "<br>"},
        {CMD_TIMEOUT_NO_RPT, {}, QStringLiteral("LE Tx"), true, timeout + "<br>"},
        {CMD_TIMEOUT_NO_RPT, {}, QStringLiteral("LE Tx"), false, timeout + "<br>"},
        {5, QStringLiteral("ignored"), QStringLiteral("LE Tx"), false, timeout + "<br>"},
        {-3, {}, {}, true, timeout + "<br>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LogViewCtrl::resultLogEntry(c.code, c.ret_str, c.cmd_str, c.log_view), c.entry);
    }
}

class LogView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GuiContext::reset();
        // The face belongs to the dialog, so the raw pointers below stay valid while main_dlg
        // lives.
        main_dlg = std::make_unique<MainDlg>(std::make_shared<SimBackend>());
        face = main_dlg->rf_test_face;
        // Called before the controller and the panes are looked up; the panes are found by object
        // name.
        face->initFace();
        log = face->log_view_ctrl.get();
        test_pane = face->findChild<QPlainTextEdit *>("rfTestLogPTE");
        tran_pane = face->findChild<QPlainTextEdit *>("rfTranLogPTE");
    }

    void fillPanes()
    {
        // Every call passes false, so each entry is added to what the pane already holds.
        log->setLogView(QStringLiteral("<font color=#0000ff>[Start Command]</font><br>>>> a"),
                        false);
        log->setLogView(QStringLiteral(">>> <font color=#00c800>Success!</font><br>"), false);
        log->setTranLogView(QStringLiteral("-&gt;: 0A 30"), false);
        log->setTranLogView(QStringLiteral("&lt;-: 0A 30 01"), false);
    }

    // A logger that writes straight into the panes, as the engine's entries arrive.
    EngineLogger &panes()
    {
        // Made on first use, once per test; a pause of 0 keeps tests from waiting between entries.
        if (!direct) {
            direct = std::make_unique<EngineLogger>(
                [this](const TestLogEntry &entry) { log->showTestEntry(entry); },
                [this](const CommLogEntry &entry) { log->showCommEntry(entry); });
            direct->setPauseMs(0);
        }
        return *direct;
    }

    // Picks entry index of the panes' context menu once it shows: the log, the capture, then
    // the session's log file. Its text, and whether it has an icon, go to text and has_icon.
    static void pickMenuEntry(int index, QString &text, bool *has_icon = nullptr)
    {
        // The menu runs its own loop inside showLogMenuOutput, so the pick is queued before that
        // call and fires from within the menu. A failed assertion only leaves this lambda.
        QTimer::singleShot(50, [index, &text, has_icon] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->actions().size(), 3);
            QAction *action = menu->actions()[index];
            text = action->text();
            if (has_icon != nullptr) {
                *has_icon = !action->icon().isNull();
            }
            // Making the action active and pressing Return triggers it as a user would.
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }

    std::unique_ptr<MainDlg> main_dlg;
    std::unique_ptr<EngineLogger> direct;
    RfTestDlg *face = nullptr;
    LogViewCtrl *log = nullptr;
    QPlainTextEdit *test_pane = nullptr;
    QPlainTextEdit *tran_pane = nullptr;
};

TEST_F(LogView, PanesKeepNoUndoHistoryAndOfferTheirMenu)
{
    for (QPlainTextEdit *pane : {test_pane, tran_pane}) {
        EXPECT_FALSE(pane->isUndoRedoEnabled());
        EXPECT_EQ(pane->contextMenuPolicy(), Qt::CustomContextMenu);
        EXPECT_FALSE(pane->styleSheet().isEmpty());
        EXPECT_EQ(pane->font().family(), QStringLiteral("Times New Roman"));
    }
}

// A plain parameter or result line.
LogLine plain(const QString &text)
{
    // One plain span with no third member; enough for a parameter or result line.
    return {LogSpan{text, LogSpan::PLAIN, nullptr}};
}

// A first command with the show flag clear empties the test pane and leaves only its own stamped
// transfer line in the other pane.
TEST_F(LogView, FirstCommandWithoutShowFlagEmptiesTheTestPaneAndReplacesTheTranPane)
{
    fillPanes();
    panes().command({0x0A, 0x30, 0x01}, QStringLiteral("[Start Command]"), {}, true, false);
    EXPECT_EQ(test_pane->toPlainText(), QString());
    const QString tran = tran_pane->toPlainText();
    EXPECT_FALSE(tran.contains(QLatin1Char('\n')));
    EXPECT_TRUE(tran.startsWith(QLatin1Char('[')));
    EXPECT_TRUE(tran.endsWith(QStringLiteral("]->: 0A 30 01"))) << tran.toStdString();
}

// The breaks inside an entry stay within one block, so one entry is one block; this is what the
// pane limit counts.
TEST_F(LogView, FirstCommandWithShowFlagStartsBothPanesAfresh)
{
    fillPanes();
    panes().command({0x01}, QStringLiteral("[Start Command]"), {plain(QStringLiteral("p"))}, true);
    EXPECT_TRUE(test_pane->toPlainText().endsWith(QStringLiteral("] [Start Command]\n>>> p")));
    EXPECT_EQ(test_pane->blockCount(), 1);
    EXPECT_EQ(tran_pane->blockCount(), 1);
}

// A command with no bytes adds its title to the test pane and nothing to the transfer pane.
TEST_F(LogView, WaitStepWithoutBytesWritesOnlyItsTitle)
{
    fillPanes();
    const QString tran_before = tran_pane->toPlainText();
    const int blocks_before = test_pane->blockCount();
    panes().command({}, QStringLiteral("[Wait]"));
    EXPECT_EQ(test_pane->blockCount(), blocks_before + 1);
    EXPECT_TRUE(test_pane->toPlainText().endsWith(QStringLiteral("] [Wait]")));
    EXPECT_EQ(tran_pane->toPlainText(), tran_before);
}

TEST_F(LogView, SuccessWithoutTextAndShowFlagClearWritesNothing)
{
    fillPanes();
    const QString before = test_pane->toPlainText();
    // Success with no text and the flag clear writes nothing, as resultLogEntry returns no entry
    // for that case.
    panes().result(CMD_OK, {}, QStringLiteral("LE Tx"), false);
    EXPECT_EQ(test_pane->toPlainText(), before);
    panes().result(CMD_OK, {plain(QStringLiteral("Rx: 7"))}, QStringLiteral("LE Tx"), false);
    // Only the text line is added; the entry's closing break leaves the trailing newline.
    EXPECT_TRUE(test_pane->toPlainText().endsWith(QStringLiteral("\n>>> Rx: 7\n")));
}

TEST_F(LogView, EntriesFromATestThreadArriveInOrderAfterTheirPause)
{
    gol::language->setModel(LGM_EN);
    const int entries = 15;
    QElapsedTimer timer;
    timer.start();
    // A run's logger on a test thread; its entries reach the panes on the GUI thread.
    EngineLogger thread_log(
        [this](const TestLogEntry &entry) {
            // With log as the context, the call is queued to the GUI thread that log lives on; the
            // entry is copied into the lambda.
            QMetaObject::invokeMethod(log, [this, entry] { log->showTestEntry(entry); });
        },
        [this](const CommLogEntry &entry) {
            QMetaObject::invokeMethod(log, [this, entry] { log->showCommEntry(entry); });
        });
    std::thread test_thread([&] {
        for (int i = 0; i < entries; ++i) {
            thread_log.command({std::uint8_t(i)}, QStringLiteral("[cmd %1]").arg(i), {}, i == 0);
            thread_log.received({std::uint8_t(i), 0xEE});
            thread_log.result(CMD_OK, {plain(QStringLiteral("n=%1").arg(i))});
        }
    });
    // Joining first piles up all queued calls; processEvents then delivers them in the order they
    // were posted.
    test_thread.join();
    // Three entries per command in the test pane's two and the tran pane's two: 4 pauses.
    EXPECT_GE(timer.elapsed(), entries * 4 * LogViewCtrl::LOG_PAUSE_MS);
    QCoreApplication::processEvents();

    const QStringList lines = test_pane->toPlainText().split(QLatin1Char('\n'));
    const QStringList tran = tran_pane->toPlainText().split(QLatin1Char('\n'));
    // Two transfer lines per command, sent then received, with no trailing empty line.
    ASSERT_EQ(tran.size(), entries * 2);
    int line = 0;
    for (int i = 0; i < entries; ++i) {
        SCOPED_TRACE(i);
        // Four test pane lines per command: title, success, result text, and the empty line from
        // the result's closing break.
        EXPECT_TRUE(lines[line++].endsWith(QStringLiteral("] [cmd %1]").arg(i)));
        EXPECT_EQ(lines[line++], QStringLiteral(">>> Success!"));
        EXPECT_EQ(lines[line++], QStringLiteral(">>> n=%1").arg(i));
        EXPECT_EQ(lines[line++], QString());
        EXPECT_TRUE(tran[2 * i].endsWith(
            QStringLiteral("]->: %1").arg(i, 2, 16, QLatin1Char('0')).toUpper()));
        EXPECT_TRUE(tran[2 * i + 1].endsWith(
            QStringLiteral("<-: %1 EE").arg(i, 2, 16, QLatin1Char('0')).toUpper()));
    }
}

TEST_F(LogView, SavedFileHoldsBothSectionsByteForByte)
{
    const struct
    {
        int model;
        QByteArray test_title;
        QByteArray tran_title;
    } cases[] = {{LGM_EN, "Test Information", "Test Communication Information"},
                 {LGM_CN, "测试信息", "测试通讯信息"}};
    for (const auto &c : cases) {
        gol::language->setModel(c.model);
        // The test text is copied as given and the transfer text gets no newline added: rule,
        // title, newline, rule, then the text, for each section.
        const QByteArray content =
            LogViewCtrl::logFileContent(QStringLiteral("t1\nt2\n"), QStringLiteral("c1\nc2"));
        const QByteArray rule = QByteArray(66, '-') + '\n';
        EXPECT_EQ(content, rule + str(view_str::LOG_VIEW_STR).toUtf8() + '\n' + rule + "t1\nt2\n" +
                               rule + str(view_str::TRAN_LOG_VIEW_STR).toUtf8() + '\n' + rule +
                               "c1\nc2");
        // Pins the looked-up title against the literal text of each language, both written as
        // UTF-8.
        EXPECT_TRUE(content.startsWith(rule + c.test_title + '\n'));
    }
}

// A stand-in for the desktop's opener that records what it was asked to open.
class FakeOpener
{
public:
    // Outside Windows, writes an executable script named xdg-open into its own folder and puts
    // that folder first on PATH; the script appends its first argument and a newline to opened.txt
    // beside itself.
    FakeOpener()
    {
#ifndef Q_OS_WIN
        const QString script = dir.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened.txt\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        old_path = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit() + ':' + old_path);
#endif
    }
    ~FakeOpener()
    {
#ifndef Q_OS_WIN
        // Puts PATH back; the folder and the script go with the object.
        qputenv("PATH", old_path);
#endif
    }

    // Windows opens files through ShellExecute, which nothing on PATH stands in for.
    void expectOpened(const QString &path)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(path)
#else
        EXPECT_EQ(opened(), path);
#endif
    }

private:
    QString opened()
    {
        // The opener runs detached: the file appears before its line is complete.
        const QString path = dir.filePath(QStringLiteral("opened.txt"));
        QByteArray line;
        // Polls for up to 30 seconds and hands back the trimmed path, or an empty string if the
        // line never completed, so the expectation then fails.
        const bool complete = QTest::qWaitFor(
            [&] {
                QFile file(path);
                line = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                return line.endsWith('\n');
            },
            30000);
        return complete ? QString::fromLocal8Bit(line).trimmed() : QString();
    }

    QTemporaryDir dir;
    QByteArray old_path;
};

TEST_F(LogView, SavingWritesThePanesAndOpensTheFile)
{
    gol::language->setModel(LGM_EN);
    fillPanes();
    QTemporaryDir dir;
    const struct
    {
        QString chosen;
        QString written;
    } cases[] = {
        {QStringLiteral("mylog"), QStringLiteral("mylog.txt")},
        {QStringLiteral("mylog.log"), QStringLiteral("mylog.log")},
        {QStringLiteral("a.d/mylog"), QStringLiteral("a.d/mylog.txt")},
    };
    QDir(dir.path()).mkdir(QStringLiteral("a.d"));
    // The saved text is the panes' plain text: tags removed, breaks as newlines, arrows unescaped;
    // the test section ends in a newline, the transfer section does not.
    const QByteArray expected = RULE.toUtf8() + "Test Information\n" + RULE.toUtf8() +
                                "[Start Command]\n>>> a\n>>> Success!\n" + RULE.toUtf8() +
                                "Test Communication Information\n" + RULE.toUtf8() +
                                "->: 0A 30\n<-: 0A 30 01";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // A fresh opener for each case, so its file holds only this case's line.
        FakeOpener opener;
        const QString written = dir.filePath(c.written);
        ASSERT_TRUE(log->saveLogToPath(dir.filePath(c.chosen)));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), expected);
        opener.expectOpened(QFileInfo(written).absoluteFilePath());
    }

    // A link planted at the chosen name is replaced by the log, never written through.
    const QString victim = dir.filePath(QStringLiteral("victim"));
    QFile planted(victim);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("precious");
    planted.close();
    const QString linked = dir.filePath(QStringLiteral("linked.txt"));
    ASSERT_TRUE(QFile::link(victim, linked));
    FakeOpener opener;
    ASSERT_TRUE(log->saveLogToPath(linked));
    // The link's path now holds a regular file with the log, while the file it pointed to keeps
    // its bytes.
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    QFile log_file(linked);
    ASSERT_TRUE(log_file.open(QIODevice::ReadOnly));
    EXPECT_EQ(log_file.readAll(), expected);
    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    EXPECT_EQ(planted.readAll(), QByteArray("precious"));
    opener.expectOpened(linked);
}

TEST_F(LogView, SaveFailuresShowTheBoxAndLoseNothing)
{
    gol::language->setModel(LGM_EN);
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("not_a_folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // An empty test log is refused even when the communication log has text.
    log->setTranLogView(QStringLiteral("-&gt;: 01"), false);
    {
        // Answers each message box in turn with the given buttons or keys and records what each
        // box showed.
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        // The new fixture's test pane is empty, so the save is refused whatever the transfer pane
        // holds, and no file is made.
        EXPECT_FALSE(log->saveLogToPath(dir.filePath(QStringLiteral("x.txt"))));
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen()[0].informative_text, QStringLiteral("No data can be saved!"));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.txt"))));
    }

    fillPanes();
    const QString test_before = test_pane->toPlainText();
    const QString tran_before = tran_pane->toPlainText();
    MessageBoxAnswerer answerer({Qt::Key_Escape});
    // The chosen folder is a regular file, so the log file cannot be created there.
    EXPECT_FALSE(log->saveLogToPath(dir.filePath(QStringLiteral("not_a_folder/x.txt"))));
    ASSERT_EQ(answerer.seen().size(), 1u);
    const MessageBoxAnswerer::Seen &seen = answerer.seen()[0];
    EXPECT_EQ(seen.title, QStringLiteral("Save To File"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, QStringLiteral("<b><font color=#c80000 size=4>Save failed!</font></b>"));
    EXPECT_TRUE(seen.informative_text.isEmpty());
    EXPECT_EQ(seen.button_texts.size(), 1);
    // A failed save leaves both panes as they were.
    EXPECT_EQ(test_pane->toPlainText(), test_before);
    EXPECT_EQ(tran_pane->toPlainText(), tran_before);
}

// Answers the next file dialog with a file name (or cancels it for an empty one).
void answerFileDialog(const QString &file_name)
{
    // The dialog only opens inside a later call, so a heap timer polls every 10 ms and deletes
    // itself once it has found the dialog.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, file_name] {
        // The file dialog is not modal: look for it among the windows.
        QFileDialog *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // If more than one file dialog is visible, the last one listed is answered.
            if (auto *file_dialog = qobject_cast<QFileDialog *>(widget);
                file_dialog != nullptr && file_dialog->isVisible()) {
                dialog = file_dialog;
            }
        }
        if (dialog == nullptr) {
            return;
        }
        // Stopped before acting, so the dialog is answered only once.
        poll->stop();
        poll->deleteLater();
        if (file_name.isEmpty()) {
            dialog->reject();
            return;
        }
        // The name field takes an absolute path at once; selectFile would first have the
        // dialog change folder in the background.
        auto *name_edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name_edit, nullptr);
        name_edit->setText(file_name);
        // QFileDialog's accept is protected; QDialog's is public and virtual.
        static_cast<QDialog *>(dialog)->accept();
    });
    poll->start();
}

TEST_F(LogView, ContextMenuSavesThroughTheFileDialog)
{
    gol::language->setModel(LGM_EN);
    QTemporaryDir dir;
    fillPanes();
    QString menu_text;
    bool menu_has_icon = false;
    // Entry 0 is the save entry; the dialog answer and the menu pick are queued before the menu
    // opens.
    const auto use_menu = [&] { pickMenuEntry(0, menu_text, &menu_has_icon); };

    {
        // Cancelling the dialog ends in the failure box without detail.
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        answerFileDialog(QString());
        use_menu();
        log->showLogMenuOutput();
        EXPECT_EQ(menu_text, QStringLiteral("Save To File"));
        EXPECT_TRUE(menu_has_icon);
        // After the cancelled dialog, waits for the failure box to be answered before reading it.
        ASSERT_TRUE(answerer.waitAllAnswered());
        EXPECT_TRUE(answerer.seen()[0].informative_text.isEmpty());
    }

    FakeOpener opener;
    answerFileDialog(dir.filePath(QStringLiteral("chosen")));
    use_menu();
    log->showLogMenuOutput();
    // The chosen name had no suffix, so .txt is added.
    const QString written = dir.filePath(QStringLiteral("chosen.txt"));
    EXPECT_TRUE(QFile::exists(written));
    opener.expectOpened(written);
}

// The panes keep as many entries as the log panes' file beside the settings file says.
TEST(LogPaneLimit, TheFileBesideTheSettingsSetsBothPanes)
{
    // reset puts the settings path in the temporary folder, so the file below is written there.
    GuiContext::reset();
    const QString path = LogPaneFile::pathBeside(MainDlg::startupSettingsPath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("LOG_PANE_ENTRIES=150\n");
    file.close();
    // The file is read while the dialog is built; removing it right after keeps later tests on the
    // default.
    MainDlg window(std::make_shared<SimBackend>());
    QFile::remove(path);
    RfTestDlg &face = *window.rf_test_face;
    face.initFace();
    // Of 200 entries only the last 150 stay, so the pane ends on 199.
    for (int number = 0; number < 200; ++number) {
        face.log_view_ctrl->setLogView(QStringLiteral(">>> %1").arg(number), false);
    }
    EXPECT_EQ(face.rfTestLogPTE->blockCount(), 150);
    EXPECT_TRUE(face.rfTestLogPTE->toPlainText().endsWith(QStringLiteral(">>> 199")));
    // The transfer pane gets the same limit from the same file.
    EXPECT_EQ(face.rfTranLogPTE->maximumBlockCount(), 150);
}

// Entries beyond the limit leave the panes; the session's log file keeps every one, both
// panes' in the order they arrived, as plain text with their time stamps.
TEST_F(LogView, PanesStayBoundedWhileTheSessionLogKeepsEveryEntry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.log"));
    // 300 entries past the default limit, so both panes must drop old entries.
    constexpr int ENTRIES = LogPaneFile::DEFAULT_ENTRIES + 300;
    {
        // The file is read only after this block ends, once the echoes and the log file object are
        // gone.
        RollingLogFile session_log(path);
        const auto echoes = AppStart::echoLogPanes(*face, session_log, false);
        for (int number = 0; number < ENTRIES; ++number) {
            // The entry number takes the place of the fraction, so each line is distinct and its
            // order can be checked.
            const QString stamp = QStringLiteral("[2024-11-26 16:51:38.%1]").arg(number);
            log->setLogView(stamp + QStringLiteral(" <font color=#0000ff>[Step]</font><br>>>> "
                                                   "a"),
                            number == 0);
            log->setTranLogView(stamp + QStringLiteral("<font color=#ff7f00>-&gt;:</font> 0A"),
                                number == 0);
        }
        EXPECT_EQ(test_pane->blockCount(), LogPaneFile::DEFAULT_ENTRIES);
        EXPECT_EQ(tran_pane->blockCount(), LogPaneFile::DEFAULT_ENTRIES);
        EXPECT_TRUE(test_pane->toPlainText().endsWith(
            QStringLiteral("[2024-11-26 16:51:38.%1] [Step]\n>>> a").arg(ENTRIES - 1)));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // One header line, three lines per entry (the test entry's title and parameter, then its
    // transfer line, in arrival order), and the empty piece after the final newline.
    ASSERT_EQ(lines.size(), 1 + ENTRIES * 3 + 1);
    EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral("==== ")));
    for (int number = 0; number < ENTRIES; ++number) {
        const QString stamp = QStringLiteral("[2024-11-26 16:51:38.%1]").arg(number);
        // Saved as plain text: the tags are gone and the escaped arrow reads as ->.
        ASSERT_EQ(lines[number * 3], stamp + QStringLiteral(" [Step]"));
        ASSERT_EQ(lines[number * 3 + 1], QStringLiteral(">>> a"));
        ASSERT_EQ(lines[number * 3 + 2], stamp + QStringLiteral("->: 0A"));
    }
}

TEST_F(LogView, MenuOpensTheSessionLog)
{
    gol::language->setModel(LGM_EN);
    QTemporaryDir data;
    const QByteArray saved_data = qgetenv("XDG_DATA_HOME");
    // XDG_DATA_HOME points the session log path into a temporary folder, which the check below
    // confirms.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
#ifdef Q_OS_WIN
    // Windows has no such variable: Qt's test folders, emptied of the log, stand in.
    QStandardPaths::setTestModeEnabled(true);
    const QString path = LogViewCtrl::sessionLogPath();
    QFile::remove(path);
#else
    const QString path = LogViewCtrl::sessionLogPath();
    EXPECT_TRUE(path.startsWith(data.path())) << path.toStdString();
#endif
    QString menu_text;
    // Entry 2 is the one that opens the session log.
    const auto use_menu = [&] { pickMenuEntry(2, menu_text); };
    {
        // Before the first line there is no file: the box says there is no log.
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        // No file exists yet, so the box reports that there is no log.
        use_menu();
        log->showLogMenuOutput();
        ASSERT_TRUE(answerer.waitAllAnswered());
        EXPECT_EQ(answerer.seen()[0].informative_text, str(view_str::NO_LOG_STR));
    }
    EXPECT_EQ(menu_text, QStringLiteral("Open Session Log"));
    {
        // Creates the log file with one line; it is complete once the object is gone.
        RollingLogFile session_log(path);
        session_log.append(QStringLiteral("a line"));
    }
    FakeOpener opener;
    use_menu();
    log->showLogMenuOutput();
    opener.expectOpened(path);
    // Puts the data folder variable back for later tests.
    qputenv("XDG_DATA_HOME", saved_data);
#ifdef Q_OS_WIN
    QStandardPaths::setTestModeEnabled(false);
#endif
}

} // namespace
