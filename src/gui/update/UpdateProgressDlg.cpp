/*
 * Drives the dialog's widgets through its own signals, so setters called off the GUI thread only
 * emit while queued delivery updates the labels and bar. showDlg resets the dialog for each new
 * download, and Cancel reports once per showing.
 */
#include "update/UpdateProgressDlg.h"

#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Icon.h"
#include "ui_UpdateProgress.h"

namespace {

int percentOf(qint64 total, qint64 received)
{
    // Clamps to 0..100: total 1000 with received 505 gives 50, and received 1200 gives 100.
    if (received <= 0) {
        return 0;
    }
    if (received >= total) {
        return 100;
    }
    return int(received * 100 / total);
}

} // namespace

UpdateProgressDlg::UpdateProgressDlg(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_UpdateProgress>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    progress_value = 0;
    connect(this, &UpdateProgressDlg::title_updated, ui->labelUpdateMeg, &QLabel::setText);
    connect(this, &UpdateProgressDlg::meg_updated, ui->labelProgress, &QLabel::setText);
    connect(this, &UpdateProgressDlg::progress_updated, ui->progressBar, &QProgressBar::setValue);
    connect(ui->cancelButton, &QPushButton::clicked, this, [this] {
        // Once is enough; the download's end closes the dialog.
        ui->cancelButton->setEnabled(false);
        emit cancel_requested();
    });
}

UpdateProgressDlg::~UpdateProgressDlg() = default;

void UpdateProgressDlg::showDlg(const QString &title)
{
    if (gol::icon != nullptr) {
        setWindowIcon(gol::icon->getIcon(ICON_LOGO));
    }
    setWindowModality(Qt::ApplicationModal);
    ui->labelUpdateMeg->setText(title);
    if (gol::language != nullptr) {
        ui->cancelButton->setText(gol::text(view_str::CANCEL_STR));
    }
    // Re-enables Cancel, which a click in an earlier showing left disabled.
    ui->cancelButton->setEnabled(true);
    ui->labelProgress->clear();
    progress_value = 0;
    ui->progressBar->setValue(0);
    show();
}

void UpdateProgressDlg::setProgressView(qint64 total, qint64 received)
{
    // A zero or negative total would divide by zero in percentOf, so such reports are dropped.
    if (total <= 0 || received < 0) {
        return;
    }
    const int percent = percentOf(total, received);
    // exchange stores and compares in one step: 505 then 509 of 1000 both give 50, so the second
    // call emits nothing.
    if (progress_value.exchange(percent) != percent) {
        emit progress_updated(percent);
    }
}

void UpdateProgressDlg::resetProcessView()
{
    progress_value = 0;
    emit progress_updated(0);
}

void UpdateProgressDlg::updateTitleView(const QString &text)
{
    emit title_updated(text);
}

void UpdateProgressDlg::updateProgressMegView(const QString &text)
{
    emit meg_updated(text);
}
