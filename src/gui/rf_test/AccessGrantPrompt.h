#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <functional>

class AccessGrant;
class OpenFailureText;

// Offers Grant access for a board the system refused this user: a message box with the
// permission message and a Grant access button. The button runs the grant helper through
// pkexec (the desktop asks for an administrator password) for the ids searched for; where
// polkit is absent, or no agent can ask, a box shows the sudo command to type instead. Once
// access is granted, retry is called: the hand-open panel opens the board again, auto-open
// mode finds it by itself. One box and one grant at a time. GUI thread.
class AccessGrantPrompt final : public QObject
{
    Q_OBJECT

public:
    // parent: the window the boxes belong to.
    explicit AccessGrantPrompt(QWidget *parent);
    ~AccessGrantPrompt() override;

    // Shows the box for this refusal (not modal: auto-open mode goes on), unless a box is shown
    // or a grant is under way. Other failures are not this object's business.
    void offer(const OpenFailureText &failure, std::function<void()> retry);
    // The box shown, or null.
    QMessageBox *box() const { return box_.data(); }

signals:
    // A grant that ran ended; granted when the helper wrote the rule.
    void grantEnded(bool granted);

private:
    void grant();
    void grantFinished(int exit_code, QProcess::ExitStatus status);
    void showManualCommand();
    void showBox(QMessageBox::Icon icon, const QString &text, const QString &informative);

    QWidget *window;
    QPointer<QMessageBox> box_;
    QProcess *process = nullptr;
    int vendor_id = 0;
    int product_id = 0;
    std::function<void()> retry;
};
