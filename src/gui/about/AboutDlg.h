#pragma once

#include <QDialog>

#include <memory>

class Ui_about;

// The about box: logo, tool name and version, copyright line and release date, in the
// language current when it is shown. GUI thread only.
class AboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDlg(QWidget *parent = nullptr);
    ~AboutDlg() override;

    // Fills the box and shows it application-modal; returns at once.
    void show();

    const std::unique_ptr<Ui_about> ui;
};
