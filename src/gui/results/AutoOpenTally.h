#pragma once

#include "Verdict.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The running count of auto-open mode: boards tested, passed and failed, and the last board's
// MAC and verdict. It keeps its count when a board is unplugged; only reset() clears it.
// GUI thread only.
class AutoOpenTally : public QWidget
{
    Q_OBJECT

public:
    explicit AutoOpenTally(QWidget *parent = nullptr);

    // One more board tested; a verdict without limits counts as tested only.
    void addResult(const QString &mac, const Verdict &verdict);
    void reset();
    int tested() const { return tested_count; }
    int passed() const { return passed_count; }
    int failed() const { return failed_count; }
    void reflashView();

private:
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
