#pragma once

#include <QObject>

#include <memory>

// Turns the requests to end the process from outside (POSIX: SIGTERM, SIGINT and SIGHUP; Windows:
// the console's Ctrl+C, Ctrl+Break and close events) into the closeRequested signal on the
// thread that created the object, so that the program can end through its normal close.
// The handlers only do what is safe there: POSIX writes one byte to a socket pair whose other
// end a QSocketNotifier watches; Windows posts to the event loop. One instance at a time;
// its destruction puts the previous handling back.
class CloseSignals : public QObject
{
    Q_OBJECT

public:
    explicit CloseSignals(QObject *parent = nullptr);
    ~CloseSignals() override;

signals:
    void closeRequested();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
