#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class ResultsCenter;

// The serial-number field above the test log: a barcode scanner types the code and Enter into
// it (or the user does), and the code goes to the results center for the next board tested.
// Below it, the serial number waiting for the next board. GUI thread only.
class SerialEntry : public QWidget
{
    Q_OBJECT

public:
    SerialEntry(ResultsCenter &center, QWidget *parent = nullptr);
    void reflashView();

private:
    void take();
    void showPending(const QString &serial);

    ResultsCenter &center;
    QLabel *label;
    QLineEdit *edit;
    QLabel *pending;
};
