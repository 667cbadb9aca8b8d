#pragma once

#include "LineDbStatus.h"

#include <QLabel>

// The line database's state beside the status bar's text: connected or not, the records
// queued and the last error, in the current language. Shown only when a line database is
// configured. GUI thread only.
class LineDbStatusView : public QLabel
{
    Q_OBJECT

public:
    explicit LineDbStatusView(QWidget *parent = nullptr);

    void showStatus(const LineDbStatus &status);
    // Writes the last status again in the current language.
    void reflashView();

private:
    LineDbStatus status;
};
