/*
 * Drives the box offered when the system refuses a board. offer records the ids and the retry
 * callback and shows the box. The Grant button starts the helper described by AccessGrant as a
 * QProcess, and grantFinished reads its merged output and chooses between success with retry, the
 * manual-command box and a failure report. The ids and retry stored by offer are what grant and
 * showManualCommand use later. A non-null process marks a grant under way; box_ is a QPointer, so
 * it reads null once a box closes and deletes itself.
 */
#include "rf_test/AccessGrantPrompt.h"

#include "device_access/AccessGrant.h"
#include "gol/gol.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "rf_test/OpenFailureText.h"

#include <QPushButton>

AccessGrantPrompt::AccessGrantPrompt(QWidget *parent) : QObject(parent), window(parent) {}

AccessGrantPrompt::~AccessGrantPrompt()
{
    if (process != nullptr) {
        // The helper goes on as root if authorised; only the wait for it ends here.
        process->disconnect(this);
    }
}

void AccessGrantPrompt::offer(const OpenFailureText &failure, std::function<void()> retry_open)
{
    // Only permission refusals are offered. A visible box or a running helper blocks a new offer,
    // so the stored ids and retry are not replaced while a grant is pending.
    if (!failure.permissionDenied() || (box_ != nullptr && box_->isVisible()) ||
        process != nullptr) {
        return;
    }
    vendor_id = failure.vendorId();
    product_id = failure.productId();
    retry = std::move(retry_open);
    showBox(QMessageBox::Critical, failure.boxText(), failure.boxInformative());
    if (failure.canGrant()) {
        QPushButton *grant_button =
            box_->addButton(gol::text(view_str::ACCESS_GRANT_BUTTON_STR), QMessageBox::AcceptRole);
        box_->setDefaultButton(grant_button);
        connect(grant_button, &QPushButton::clicked, this, &AccessGrantPrompt::grant);
    }
}

void AccessGrantPrompt::grant()
{
    const AccessGrant access(vendor_id, product_id);
    // When there is no pkexec route, no process is started and the sudo command box is shown at
    // once.
    if (!access.viaPkexec()) {
        showManualCommand();
        return;
    }
    process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &AccessGrantPrompt::grantFinished);
    // A helper that cannot start never emits finished, so FailedToStart is routed to grantFinished
    // as a crash exit with code -1, which falls into the not-granted branch.
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            grantFinished(-1, QProcess::CrashExit);
        }
    });
    process->start(access.program(), access.arguments());
}

void AccessGrantPrompt::grantFinished(int exit_code, QProcess::ExitStatus status)
{
    // The output is read before the process is released; deleteLater keeps the object alive until
    // control returns to the event loop.
    const QString output = QString::fromLocal8Bit(process->readAll()).trimmed();
    process->deleteLater();
    process = nullptr;
    // Only a normal exit with code 0 counts as granted, and only then is retry called and
    // grantEnded sent true.
    const bool granted = status == QProcess::NormalExit && exit_code == 0;
    if (granted) {
        if (gol::main_dlg != nullptr) {
            gol::main_dlg->statusUpdateView(gol::text(view_str::ACCESS_GRANTED_STR)
                                                .arg(AccessGrant::idsText(vendor_id, product_id)),
                                            SUCCESS_COLOR);
        }
        if (retry) {
            retry();
        }
    } else if (status == QProcess::NormalExit && exit_code == AccessGrant::PKEXEC_NO_AGENT) {
        // pkexec is there but nothing can ask for the password (no agent in this session).
        showManualCommand();
    } else {
        if (gol::main_dlg != nullptr) {
            gol::main_dlg->statusUpdateView(gol::text(view_str::ACCESS_NOT_GRANTED_STR),
                                            FAIL_COLOR);
        }
        // A dismissed password request needs no box; a helper that failed says why.
        if (exit_code != AccessGrant::PKEXEC_NOT_AUTHORIZED && !output.isEmpty()) {
            showBox(QMessageBox::Critical, gol::text(view_str::ACCESS_NOT_GRANTED_STR), output);
        }
    }
    emit grantEnded(granted);
}

void AccessGrantPrompt::showManualCommand()
{
    showBox(QMessageBox::Information, gol::text(view_str::ACCESS_SUDO_STR),
            AccessGrant(vendor_id, product_id).manualCommand());
    // Makes the command text selectable, so it can be copied out of the box.
    box_->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void AccessGrantPrompt::showBox(QMessageBox::Icon icon, const QString &text,
                                const QString &informative)
{
    auto *box =
        new QMessageBox(icon, gol::text(view_str::OPEN_DEV_STR), text, QMessageBox::Ok, window);
    // Each box deletes itself when closed, which nulls box_ and lets offer show the next one.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowIcon(gol::icon->getIcon(ICON_LOGO));
    box->setInformativeText(informative);
    box_ = box;
    // open() returns at once instead of running a local event loop, so the caller goes on while
    // the box is up.
    box->open();
}
