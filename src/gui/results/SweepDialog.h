#pragma once

#include "SweepSettings.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Edits the channel sweep: whether Start runs it, the channels of each family and the time a
// test without an end stays on each channel. A channel list that does not parse is named below
// the fields and keeps OK disabled. The caller saves what settings() gives after exec()
// returned Accepted (SweepFile). GUI thread only.
class SweepDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SweepDialog(const SweepSettings &settings, QWidget *parent = nullptr);

    SweepSettings settings() const;
    void reflashView();

private:
    // Parses both lists, shows the first error, enables OK when both are right.
    void check();

    QCheckBox *enabled;
    QLabel *bt_label;
    QLineEdit *bt_channels;
    QLabel *rf24g_label;
    QLineEdit *rf24g_channels;
    QLabel *dwell_label;
    QSpinBox *dwell;
    QLabel *hint;
    QLabel *error;
    QDialogButtonBox *buttons;
};
