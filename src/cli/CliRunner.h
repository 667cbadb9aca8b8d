#pragma once

#include "BoardReport.h"
#include "CliRequest.h"
#include "CliResults.h"
#include "CliSettings.h"
#include "CliUpload.h"
#include "ConsoleOutput.h"

#include <QObject>

#include <memory>
#include <vector>

class BoardRunner;
class HidBackend;
class LanguageControl;
class QThread;
class QTimer;

// Runs the test on the chosen boards, one BoardRunner on a thread of its own per board (which
// commits each record as its run ends), gathers what the summary needs as the records come,
// streams --export, and prints the summary once every board has finished; then the line
// database gets a last, bounded flush. Main thread.
class CliRunner final : public QObject
{
    Q_OBJECT

public:
    // The settings store already holds the test (CliSettings::apply); log texts in language.
    CliRunner(const CliRequest &request, const CliTest &test, const LanguageControl &language);
    ~CliRunner() override;

    // Chooses the boards and starts their runs. False, with the reason printed, when there is
    // no board to test or the results cannot be stored (exit status CLI_EXIT_USAGE).
    bool start();
    // Ctrl+C, SIGTERM, SIGHUP: every board stops its run as the Stop button does.
    void interrupt();

signals:
    // Every board has finished, the summary is printed and the line database had its last
    // flush.
    void done(int exit_code);

private:
    std::vector<QByteArray> chooseBoards();
    void stop(const QString &why);
    void onRecorded(std::size_t index, const ResultRecord &record, bool stored);
    void onBoardFinished(std::size_t index);
    void printSummary();
    void printJson();
    // The record as stored, or as it was refused.
    ResultRecord recordOf(const BoardReport &report, const QString &record_id) const;
    bool listsRuns() const;
    int exitCode() const;

    const CliRequest request_;
    const CliTest test_;
    ConsoleOutput out_;
    const LanguageControl &language_;
    std::shared_ptr<HidBackend> backend_;
    std::vector<BoardRunner *> runners_;
    std::vector<QThread *> threads_;
    std::vector<BoardReport> reports_;
    CliResults results_;
    CliUpload upload_;
    QTimer *output_watch_;
    bool results_lost_ = false;
    int exported_ = 0;
    std::size_t running_ = 0;
    bool interrupted_ = false;
};
