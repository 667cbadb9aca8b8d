#pragma once

#include "TestLimits.h"

#include <QDialog>

#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// Edits the test limits: one field per limit, an empty field sets no limit. OK takes the fields
// only when each holds a value of its limit's syntax and range and the limits do not contradict
// each other (LimitsText); otherwise the dialog stays and says what is wrong. The caller saves
// what limits() gives after exec() returned Accepted (LimitsFile). GUI thread only.
class LimitsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LimitsDialog(const TestLimits &limits, QWidget *parent = nullptr);

    TestLimits limits() const { return accepted_limits; }
    void reflashView();
    // Shows a problem above the buttons (a limits file that could not be used, a field that
    // does not hold a limit).
    void showProblem(const QString &text);

private:
    QLineEdit *addField(QWidget *box, const QString &object_name);
    void tryAccept();
    // The limit key each field edits, in form order.
    std::vector<std::pair<QLineEdit *, const char *>> fields() const;

    QGroupBox *bt_box;
    QGroupBox *rf24g_box;
    QGroupBox *tx_box;
    QLineEdit *min_count;
    QLineEdit *expected;
    QLineEdit *max_per;
    QLineEdit *rssi_min;
    QLineEdit *rssi_max;
    QLineEdit *min_percent;
    QCheckBox *end_report;
    QLabel *hint;
    QLabel *problem;
    TestLimits accepted_limits;
};
