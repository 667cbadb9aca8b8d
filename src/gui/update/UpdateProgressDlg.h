#pragma once

#include <QDialog>

#include <atomic>
#include <memory>

class Ui_UpdateProgress;

// The frameless bar that shows an update download: title, progress text and a
// progress bar. Construct, showDlg and close on the GUI thread; the setters
// below may be called from the download thread, since they only emit signals
// that Qt delivers to the widgets on the GUI thread. The form's widgets keep
// their object names (labelUpdateMeg, labelProgress, progressBar, cancelButton); the form
// stays private because its generated header is private to this library.
class UpdateProgressDlg final : public QDialog
{
    Q_OBJECT

public:
    explicit UpdateProgressDlg(QWidget *parent = nullptr);
    ~UpdateProgressDlg() override;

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
    // The user pressed Cancel (once per showDlg).
    void cancel_requested();

private:
    std::unique_ptr<Ui_UpdateProgress> ui;
};
