#pragma once

#include "LineDbConfig.h"
#include "ResultRecord.h"
#include "SweepSettings.h"
#include "TestLimits.h"
#include "fun/FileProblem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class LineUploader;
class QAction;
class QMenu;
class QMenuBar;
class QThread;
class QWidget;
class ResultStore;
class ResultsWindow;

// The window's side of the results: the local results database, the limits with their file,
// the upload to the line database on a worker thread when one is configured, the channel
// sweep with its file, the Results menu with the history window, the limits dialog and the
// sweep dialog. GUI thread only.
class ResultsCenter : public QObject
{
    Q_OBJECT

public:
    struct Paths
    {
        QString database;     // the results database
        QString limits_file;  // the limits beside the settings file
        QString line_db_file; // the line database connection beside the settings file
        QString sweep_file;   // the channel sweep beside the settings file
    };
    // The per-user results database and the files beside the settings file.
    static Paths defaultPaths(const QString &settings_path);

    // window: parent of the dialogs and the results window.
    ResultsCenter(const Paths &paths, QWidget *window);
    ~ResultsCenter() override;

    // Reads the limits, sweep and line database files. A file that is there but cannot be used
    // is left as it is, its settings stay off, and the window is told once the event loop runs
    // (fileProblems()). The database is opened (and created) at the first record or the first
    // look at the history, and the upload starts then.
    void open();
    // The files that were there at open() but could not be used.
    const QVector<FileProblem> &fileProblems() const { return file_problems; }

    // Judges and stores a finished run; the stored record, or nothing when it could not be
    // stored. Emits recorded() first, so views show the verdict only for a stored record.
    std::optional<ResultRecord> recordRun(const RunResult &run);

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

    // Adds the Results menu (history, limits, channel sweep) to the menu bar.
    void addMenu(QMenuBar *menubar);
    void openResultsWindow();
    void openLimitsDialog();
    void openSweepDialog();
    void reflashView();

    // The opened database, or null when it cannot be opened.
    ResultStore *store();

signals:
    void recorded(const ResultRecord &record);

private:
    bool ensureStore();
    void reportFileProblems();

    Paths paths;
    QWidget *window;
    std::unique_ptr<ResultStore> results_store;
    bool store_open = false;
    std::optional<LineDbConfig> line_config;
    TestLimits test_limits;
    SweepSettings sweep_settings;
    QVector<FileProblem> file_problems;
    QThread *upload_thread = nullptr;
    LineUploader *uploader = nullptr;
    QPointer<QMenu> menu;
    QPointer<QAction> history_action;
    QPointer<QAction> limits_action;
    QPointer<QAction> sweep_action;
    QPointer<ResultsWindow> results_window;
};
