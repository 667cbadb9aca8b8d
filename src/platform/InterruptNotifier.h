#pragma once

#include <QObject>

#include <memory>

// Turns Ctrl+C (and, on POSIX, SIGTERM) into a Qt signal on the thread that made the
// notifier, so a console program can stop its work in order instead of dying. The first
// interrupt emits interrupted(); a second one gets the system's default action (the process
// ends at once). One instance per process, made on the main thread after QCoreApplication.
// POSIX: the handler only writes a byte to a socketpair, whose other end a QSocketNotifier
// watches. Windows: a console control handler posts the signal to the notifier's thread.
class InterruptNotifier final : public QObject
{
    Q_OBJECT

public:
    explicit InterruptNotifier(QObject *parent = nullptr);
    ~InterruptNotifier() override;

signals:
    void interrupted();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
