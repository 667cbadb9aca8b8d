#pragma once

#include "ui_UpdateProgress.h"

#include <QDialog>

#include <atomic>

// The frameless bar that shows an update download: title, progress text and a
// progress bar. Construct, showDlg and close on the GUI thread; the setters
// below may be called from the download thread, since they only emit signals
// that Qt delivers to the widgets on the GUI thread.
class UpdateProgressDlg final : public QDialog, public Ui_UpdateProgress
{
    Q_OBJECT

public:
    explicit UpdateProgressDlg(QWidget *parent = nullptr);

    std::atomic<int> progress_value{0}; // the percentage last sent to the bar

    void showDlg(const QString &title);
    // Whole-number percentage of received in total; emits only on a change.
    void setProgressView(qint64 total, qint64 received);
    void resetProcessView();
    void updateTitleView(const QString &text);
    void updateProgressMegView(const QString &text);

signals:
    void title_updated(const QString &text);
    void meg_updated(const QString &text);
    void progress_updated(int value);
};
