#pragma once

#include "StationContext.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// Edits the station context that stays from board to board: operator, station name (empty:
// the host name), product, work order, and whether a board in auto-open mode waits for its
// scanned serial number. The caller saves what context() gives after exec() returned Accepted
// (StationFile). GUI thread only.
class StationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StationDialog(const StationContext &context, QWidget *parent = nullptr);

    // The fields trimmed, without control characters; the rest of the context as given.
    StationContext context() const;
    void reflashView();

private:
    StationContext given;
    QLabel *operator_label;
    QLineEdit *operator_edit;
    QLabel *station_label;
    QLineEdit *station_edit;
    QLabel *product_label;
    QLineEdit *product_edit;
    QLabel *work_order_label;
    QLineEdit *work_order_edit;
    QCheckBox *wait_serial;
};
