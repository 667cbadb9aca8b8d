#pragma once

#include "BoardReport.h"
#include "CliRequest.h"
#include "CliResults.h"
#include "CliSettings.h"
#include "ConsoleOutput.h"

#include <QObject>

#include <memory>
#include <vector>

class BoardRunner;
class HidBackend;
class LanguageControl;
class QThread;

// Runs the test on the chosen boards, one BoardRunner on a thread of its own per board, and
// prints the summary once every board has finished. Main thread.
class CliRunner final : public QObject
{
    Q_OBJECT

public:
    // The settings store already holds the test (CliSettings::apply); log texts in language.
    CliRunner(const CliRequest &request, const CliTest &test, const LanguageControl &language);
    ~CliRunner() override;

    // Chooses the boards and starts their runs. False, with the reason printed, when there is
    // no board to test (exit status CLI_EXIT_USAGE).
    bool start();
    // Ctrl+C: every board stops its run as the Stop button does.
    void interrupt();

signals:
    // Every board has finished and the summary is printed.
    void done(int exit_code);

private:
    std::vector<QByteArray> chooseBoards();
    void onBoardFinished(std::size_t index, const BoardReport &report);
    void printSummary();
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
    bool results_lost_ = false;
    std::size_t running_ = 0;
    bool interrupted_ = false;
};
