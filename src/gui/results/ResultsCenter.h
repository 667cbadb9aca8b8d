#pragma once

#include "LineDbConfig.h"
#include "LineDbStatus.h"
#include "LogPaneFile.h"
#include "ResultRecord.h"
#include "SerialAssignment.h"
#include "StationContext.h"
#include "SweepSettings.h"
#include "TestLimits.h"
#include "fun/FileProblem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class AsyncResultStore;
class LineUploader;
class QAction;
class QMenu;
class QMenuBar;
class QThread;
class QWidget;
class ResultsWindow;

// The window's side of the results: the local results database on a thread of its own, the
// limits with their file, the upload to the line database on a worker thread when one is
// configured, the channel sweep with its file, the Results menu with the history window, the
// limits dialog and the sweep dialog. GUI thread only; nothing here waits for a database.
class ResultsCenter : public QObject
{
    Q_OBJECT

public:
    struct Paths
    {
        QString database;      // the results database
        QString limits_file;   // the limits beside the settings file
        QString line_db_file;  // the line database connection beside the settings file
        QString sweep_file;    // the channel sweep beside the settings file
        QString station_file;  // the station context beside the settings file
        QString log_pane_file; // the log panes' entry limit beside the settings file

        // The user's files beside the settings file, which go with it to a new version.
        QStringList sideFiles() const
        {
            return {limits_file, line_db_file, sweep_file, station_file, log_pane_file};
        }
    };
    // The per-user results database and the files beside the settings file.
    static Paths defaultPaths(const QString &settings_path);

    // window: parent of the dialogs and the results window.
    ResultsCenter(const Paths &paths, QWidget *window);
    ~ResultsCenter() override;

    // Reads the limits, sweep and line database files. A file that is there but cannot be used
    // is left as it is, its settings stay off, and the window is told once the event loop runs
    // (fileProblems()). With a line database the upload starts now, so records an earlier
    // session left queued are sent at once; otherwise the database is opened (and created) at
    // the first record or the first look at the history.
    void open();
    // The files that were there at open() but could not be used.
    const QVector<FileProblem> &fileProblems() const { return file_problems; }

    // Judges a finished run and hands it to the database: recorded() once it is committed
    // (views show the verdict only then), recordFailed() when it was refused.
    void recordRun(const RunResult &run);

    const TestLimits &limits() const { return test_limits; }
    // Takes new limits and writes the limits file; false, with the reason in error (when
    // given), when the file was not written.
    bool setLimits(const TestLimits &limits, QString *error = nullptr);
    // Configuration files: the limits travel as extra lines at their end.
    QByteArray limitsConfigLines() const;
    // Takes the limits at the end of a configuration file; false, with limits unchanged and
    // problem (when given) saying why, when they cannot be taken (LimitsFile::loadFromConfig)
    // or the limits file was not written.
    bool loadLimitsFromConfig(const QString &config_path, FileProblem *problem = nullptr);

    const SweepSettings &sweep() const { return sweep_settings; }
    // Takes new sweep settings and writes their file; false, with the reason in error (when
    // given), when the file was not written.
    bool setSweep(const SweepSettings &sweep, QString *error = nullptr);

    // The station context every record is stamped with.
    const StationContext &station() const { return station_context; }
    // Entries each log pane keeps, from the log panes' file (its default without one).
    int logPaneEntries() const { return log_pane_entries; }
    // Takes a new station context and writes its file; false, with the reason in error (when
    // given), when the file was not written.
    bool setStation(const StationContext &context, QString *error = nullptr);
    // A serial number scanned for the next board (SerialAssignment); serialPending() tells.
    void scanSerial(const QString &serial);
    QString pendingSerial() const { return serials.pending(); }
    // Boards in auto-open mode wait for a scanned serial number (holdAutoTests()).
    bool waitsForSerial() const { return station_context.wait_for_serial; }

    // Whether records also go to a line database, and how it stands (last flush).
    bool lineConfigured() const { return line_config.has_value(); }
    const LineDbStatus &lineStatus() const { return line_status; }

    // Adds the Results menu (history, limits, channel sweep) to the menu bar.
    void addMenu(QMenuBar *menubar);
    void openResultsWindow();
    void openLimitsDialog();
    void openSweepDialog();
    void openStationDialog();
    void openProfileDialog();
    // Applies the named profile of the profiles folder beside the settings file: its settings
    // (as opening a configuration file does) and its limits, which replace the limits in use;
    // records then carry its name. Nothing changes when its file cannot be used whole (status
    // bar) or a test runs.
    bool applyProfile(const QString &name);
    void reflashView();

    QString databasePath() const { return paths.database; }

signals:
    void recorded(const ResultRecord &record);
    void recordFailed(const ResultRecord &record, const QString &error);
    // After every attempt to reach the line database.
    void lineStatusChanged(const LineDbStatus &status);
    // The serial number waiting for the next board changed (empty: none).
    void serialPending(const QString &serial);
    // Whether the next board in auto-open mode has to wait: boards wait for a serial number
    // and none is waiting for them.
    void holdAutoTests(bool hold);

private:
    AsyncResultStore &store();
    void startUpload();
    void stored(const ResultRecord &record);
    void refused(const ResultRecord &record, const QString &error);
    void reportFileProblems();
    void announceSerial();
    // The status bar names the file that was not written and why.
    void showSaveFailure(const char *text_key, const QString &path, const QString &error);

    Paths paths;
    QWidget *window;
    AsyncResultStore *results_store = nullptr;
    std::optional<LineDbConfig> line_config;
    LineDbStatus line_status;
    TestLimits test_limits;
    SweepSettings sweep_settings;
    StationContext station_context;
    int log_pane_entries = LogPaneFile::DEFAULT_ENTRIES;
    SerialAssignment serials;
    QVector<FileProblem> file_problems;
    QThread *upload_thread = nullptr;
    LineUploader *uploader = nullptr;
    QPointer<QMenu> menu;
    QPointer<QAction> history_action;
    QPointer<QAction> limits_action;
    QPointer<QAction> sweep_action;
    QPointer<QAction> station_action;
    QPointer<QAction> profile_action;
    QPointer<ResultsWindow> results_window;
};
