#pragma once

#include "ui_about.h"

#include <QDialog>

// The about box: logo, tool name and version, copyright line and release date, in the
// language current when it is shown. GUI thread only.
class AboutDlg : public QDialog, public Ui_about
{
    Q_OBJECT

public:
    explicit AboutDlg(QWidget *parent = nullptr);
    // Fills the box and shows it application-modal; returns at once.
    void show();
};
