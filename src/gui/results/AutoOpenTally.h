#pragma once

#include "Verdict.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The running count of auto-open mode: boards tested, passed and failed, and the last board's
// MAC and verdict. A board counts once however many records its test made (one per channel of
// a sweep, one per repetition): failed when any of them failed, passed when none failed and one
// passed. It keeps its count when a board is unplugged; only reset() clears it. GUI thread only.
class AutoOpenTally : public QWidget
{
    Q_OBJECT

public:
    explicit AutoOpenTally(QWidget *parent = nullptr);

    // A board arrived: the results that follow are its own.
    void newBoard();
    // A result of the current board, or of a new one when its MAC differs; a board whose
    // verdicts had no limits counts as tested only.
    void addResult(const QString &mac, const Verdict &verdict);
    void reset();
    int tested() const { return tested_count; }
    int passed() const { return passed_count; }
    int failed() const { return failed_count; }
    void reflashView();

private:
    // Moves the current board from the count of its old verdict to the one of its new.
    void countBoardAs(std::optional<Verdict::Kind> old_kind, Verdict::Kind new_kind);

    bool board_open = false;
    int tested_count = 0;
    int passed_count = 0;
    int failed_count = 0;
    QString last_mac;
    std::optional<Verdict::Kind> last_kind;
    QLabel *tested_label;
    QLabel *passed_label;
    QLabel *failed_label;
    QLabel *last_label;
    QPushButton *reset_button;
};
