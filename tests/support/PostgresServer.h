#pragma once

#include <QString>
#include <QTemporaryDir>

// A real PostgreSQL 15 server in a temporary folder, reached over a Unix socket in that folder
// with password authentication. As root, initdb and the server run as an unprivileged user
// (they refuse root).
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();

    // Why no server can run in this build, or null when one can.
    static const char *unavailableReason();

    // initdb (once) and start unless running; false with error() set when it failed.
    bool start();
    // Immediate stop, as a crash or a pulled cable would look to the clients.
    bool stop();
    QString error() const { return last_error; }

    QString socketDir() const;
    int port() const { return 55432; }
    QString user() const { return QStringLiteral("rftool"); }
    QString passwordFile() const;
    // Creates a database (as the server's user); false when it failed.
    bool createDatabase(const QString &name);

private:
    bool run(const QString &program, const QStringList &args);
    QString bin(const char *name) const;

    QTemporaryDir dir;
    QString run_as;
    bool initialised = false;
    bool running = false;
    QString last_error;
};
