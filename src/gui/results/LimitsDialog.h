#pragma once

#include "TestLimits.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// Edits the test limits: one field per limit, an empty field sets no limit. The caller saves
// what limits() gives after exec() returned Accepted (LimitsFile). GUI thread only.
class LimitsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LimitsDialog(const TestLimits &limits, QWidget *parent = nullptr);

    TestLimits limits() const;
    void reflashView();

private:
    QLineEdit *addField(QWidget *box, const QString &object_name);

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
};
