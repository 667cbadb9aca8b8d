#pragma once

#include "ui_MainWindow.h"

#include <QColor>
#include <QMainWindow>
#include <QMetaType>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CloseSignals;
class HidBackend;
class LineDbStatusView;
class MenuCtrl;
class RfTestDlg;
class UpdateProgressDlg;
class VersionUpdate;
struct UpdateOutcome;

// Called with a message box's result (true: OK, or Yes in mode 1).
using MessageCallback = std::function<void(bool)>;
Q_DECLARE_METATYPE(MessageCallback)

// The program's only top-level window: the RF test dialog as its content, the menu bar and a
// one-line status bar. It is also the service point for message boxes, the status text and
// the update screens. The set*/…UpdateView operations documented as "any thread" only emit
// signals or post to the GUI thread; everything else is GUI thread only.
class MainDlg : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT

public:
    explicit MainDlg(std::shared_ptr<HidBackend> backend);
    ~MainDlg() override;

    // Registers the types that this window's and the RF test dialog's signals carry across
    // threads (idempotent).
    static void registerSignalTypes();

    // 60 % of the screen in each direction, centred on it.
    static QRect calcWindowGeometry(const QRect &screen);

    RfTestDlg *rf_test_face = nullptr;
    MenuCtrl *menu_ctrl = nullptr;
    // When true, closing does not write the start-up settings file.
    bool exit_flag = false;
    std::unique_ptr<VersionUpdate> version_update;
    QPointer<UpdateProgressDlg> update_face;
    // What the progress dialog's Cancel ends: set by whoever starts a download (GUI thread).
    std::function<void()> cancel_download;

    // Modal box. mode: 0 OK, 1 Yes/No, 2 OK/Cancel (other values as 0); icon: QMessageBox::Icon
    // value. Text and informative text are shown only when not empty. The call-back, if set,
    // gets the result. Parent: the given widget, else this window.
    bool viewMessageBox(const QString &title, int mode = 1, int icon = 0,
                        const QString &text = QString(), const QString &informative = QString(),
                        const MessageCallback &callback = MessageCallback(),
                        QWidget *parent = nullptr);
    // Any thread. On the GUI thread the box is shown before this returns; from another thread
    // this returns at once and the box, then the call-back, follow on the GUI thread.
    void setViewMessageBox(const QString &title, int mode = 1, int icon = 0,
                           const QString &text = QString(), const QString &informative = QString(),
                           const MessageCallback &callback = MessageCallback(),
                           QWidget *parent = nullptr);

    // Empty text clears the bar; otherwise ">> " and the text in bold, size 4, in the colour.
    void setStatusView(const QString &text = QString(), const QColor &color = QColor(0, 0, 0));
    // Any thread.
    void statusUpdateView(const QString &text = QString(), const QColor &color = QColor(0, 0, 0));

    void setViewAbout();
    void viewAbout();
    // Reloads every text of the RF test dialog in the current language.
    void reflashView();
    // Stores the flag and ends the program with exit code 0, through the close handling.
    void setExit(bool flag = false);
    // SIGTERM, SIGINT or the console's close: every window closes the normal way, so the
    // settings are saved, and the program ends with the last window.
    void closeOnRequest();

    // The start-up settings file: in the working directory, or in the user's configuration
    // folder when the working directory cannot be written (SettingsLocation).
    static QString startupSettingsPath();

    // Update screens. askVersionUpdate, versionUpdateProgressView, versionUpdateResult,
    // sendUpdateProgressOver and the setUpdateDlg*/setUpdated* forwarders: any thread.
    void askVersionUpdate(const QString &name);
    // GUI thread: asks whether to update, naming this program and where the new version goes;
    // a packaged install is only told (viewPackagedUpdate).
    void versionUpdateAskView(const QString &name);
    // GUI thread: a packaged install never replaces itself: it is told of the new version and
    // offered the version's Debian package when the server has one.
    void viewPackagedUpdate(const QString &name);
    void versionUpdateProgressView(qint64 total, qint64 received);
    void versionUpdateResult(const UpdateOutcome &outcome);
    void sendUpdateProgressOver(bool ok, int view_result);
    void updateProgressOver(bool ok, int view_result);
    // GUI thread. Result 1 (a new version installed that answered its self-check) says it
    // succeeded, naming both programs, starts the new version with the user's settings files
    // and ends this one; anything else shows why nothing was installed (nothing for a
    // cancelled download) and the tool goes on.
    void versionUpdateResultView(const UpdateOutcome &outcome);
    // GUI thread: the box that tells why a download or an update came to nothing; a verified
    // package that was not installed is deleted unless the user keeps it.
    void viewUpdateFailure(const QString &title, const UpdateOutcome &outcome);
    void viewUpdateDlg(const QString &title, const QString &message);
    void setUpdateDlgView(const QString &title, const QString &message);
    void setUpdateDlgClose();
    void setUpdateDlgProgressView(qint64 total, qint64 received);
    void setUpdatedDlgTitleView(const QString &title);
    void setUpdatedDlgMegView(const QString &message);

    // The progress text of a download: "5.000 MB Have downloaded:2.500 MB ".
    static QString downloadProgressText(qint64 total, qint64 received);
    // Any thread: runs fn on the GUI thread if the window still exists by then. For the
    // update and download threads, which may outlive the window.
    static void postToWindow(const QPointer<MainDlg> &window, std::function<void(MainDlg &)> fn);
    // Message-box text naming paths: each a label (text key) over its path in bold.
    static QString pathLines(const std::vector<std::pair<const char *, QString>> &lines);

signals:
    void about_view();
    void message_box_view(const QString &title, int mode, int icon, const QString &text,
                          const QString &informative, const MessageCallback &callback,
                          QWidget *parent);
    void version_updated(const QString &name);
    void update_progress_show(const QString &title, const QString &message);
    void update_progress_over(bool ok, int view_result);
    void status_updated(const QString &text, const QColor &color);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The start step, 500 ms after construction.
    void waitFaceViewAfterRun();
    // Tells the user once that the start-up settings file was read only in part.
    void reportIncompleteSettings();
    // The line database's state beside the status text, when a line database is configured.
    void addLineDbStatus();
    // Tells the user, on the first start that keeps the settings in the user's configuration
    // folder, where they go.
    void reportSettingsInUserFolder();
    // Saves the start-up settings file; a failure is told, with where and why, in a box, or
    // on the error output when the close was requested from outside and nobody may answer.
    void saveStartupSettings();

    CloseSignals *close_signals = nullptr;
    LineDbStatusView *line_db_status = nullptr;
    bool close_requested = false;
};
