/*
 * Runs a throwaway PostgreSQL 15 cluster in a QTemporaryDir through its command-line tools:
 * start() writes the password file, runs initdb once and then pg_ctl; stop() ends the server;
 * createDatabase() calls createdb over the socket. Each cluster tool goes through run(), which
 * wraps it in runuser when the constructor found an unprivileged account to use as root. The
 * initialised and running flags make start() and stop() repeatable, so a test can stop and restart
 * the same cluster, and the destructor stops it.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// Both the initdb password file and createdb's PGPASSWORD use this value, so they always match.
constexpr char kPassword[] = "line-secret-42";

#ifndef _WIN32
bool chownTo(const QString &path, const passwd *pw)
{
    return ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}
#endif

} // namespace

const char *PostgresServer::unavailableReason()
{
#ifdef _WIN32
    return "the test server is Debian's PostgreSQL, a Linux program, and the Windows Qt built "
           "here has no PostgreSQL driver";
#else
    return nullptr;
#endif
}

PostgresServer::PostgresServer()
{
#ifndef _WIN32
    // Only as root: otherwise run_as stays empty and the tools run as the current user; postgres
    // is preferred, nobody is the fallback, and with neither run_as stays empty.
    if (::geteuid() == 0) {
        const passwd *pw = ::getpwnam("postgres");
        if (pw == nullptr) {
            pw = ::getpwnam("nobody");
        }
        if (pw != nullptr) {
            run_as = QString::fromLocal8Bit(pw->pw_name);
        }
    }
#endif
}

PostgresServer::~PostgresServer()
{
    stop();
}

QString PostgresServer::bin(const char *name) const
{
    return QStringLiteral("/usr/lib/postgresql/15/bin/") + QLatin1String(name);
}

QString PostgresServer::socketDir() const
{
    return dir.filePath(QStringLiteral("sock"));
}

QString PostgresServer::passwordFile() const
{
    return dir.filePath(QStringLiteral("password"));
}

bool PostgresServer::run(const QString &program, const QStringList &args)
{
    QProcess p;
    if (run_as.isEmpty()) {
        p.start(program, args);
    } else {
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), run_as, QStringLiteral("--"), program} + args);
    }
    // Generous: initdb and a start on a loaded machine.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Reached on a timeout after 300 s, a crash or a nonzero exit; both output streams go into
        // the error text.
        last_error = QStringLiteral("%1 failed: %2 %3")
                         .arg(program, QString::fromLocal8Bit(p.readAllStandardError()),
                              QString::fromLocal8Bit(p.readAllStandardOutput()));
        return false;
    }
    return true;
}

bool PostgresServer::start()
{
    if (running) {
        return true;
    }
    if (unavailableReason() != nullptr) {
        last_error = QString::fromLatin1(unavailableReason());
        return false;
    }
    if (!dir.isValid()) {
        last_error = QStringLiteral("no temporary folder");
        return false;
    }
    // initdb runs only on the first successful start; starts after stop() reuse the data folder.
    if (!initialised) {
        QDir(dir.path()).mkpath(QStringLiteral("sock"));
        QFile pw_file(passwordFile());
        if (!pw_file.open(QIODevice::WriteOnly) || pw_file.write(kPassword) < 0) {
            last_error = QStringLiteral("cannot write the password file");
            return false;
        }
        pw_file.close();
#ifndef _WIN32
        if (!run_as.isEmpty()) {
            const passwd *pw = ::getpwnam(run_as.toLocal8Bit().constData());
            // Adds execute for group and others so the unprivileged account can pass through the
            // folder; the folder, the socket folder and the password file then belong to it.
            QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther |
                                                  QFile::ExeGroup);
            if (pw == nullptr || !chownTo(socketDir(), pw) || !chownTo(passwordFile(), pw) ||
                !chownTo(dir.path(), pw)) {
                last_error = QStringLiteral("cannot hand the folder to %1").arg(run_as);
                return false;
            }
        }
#endif
        if (!run(bin("initdb"),
                 {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-U"),
                  user(), QStringLiteral("--pwfile=") + passwordFile(),
                  QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--no-sync"),
                  QStringLiteral("--no-instructions")})) {
            return false;
        }
        initialised = true;
    }
    // -w with -t 300 makes pg_ctl wait until the server accepts connections; listen_addresses=''
    // leaves only the Unix socket in socketDir(), and fsync=off trades durability for speed.
    running = run(bin("pg_ctl"),
                  {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                   dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                   QStringLiteral("-t"), QStringLiteral("300"), QStringLiteral("-o"),
                   QStringLiteral("-k %1 -c listen_addresses='' -p %2 -c fsync=off")
                       .arg(socketDir())
                       .arg(port()),
                   QStringLiteral("start")});
    return running;
}

bool PostgresServer::stop()
{
    if (!running) {
        return true;
    }
    // A failed stop leaves running true, so the destructor's stop() tries again.
    running = !run(bin("pg_ctl"), {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")),
                                   QStringLiteral("-m"), QStringLiteral("immediate"),
                                   QStringLiteral("-w"), QStringLiteral("stop")});
    return !running;
}

bool PostgresServer::createDatabase(const QString &name)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(kPassword));
    p.setProcessEnvironment(env);
    // Runs as the calling process, not through runuser, and authenticates as user() with the
    // password from the environment.
    p.start(bin("createdb"), {QStringLiteral("-h"), socketDir(), QStringLiteral("-p"),
                              QString::number(port()), QStringLiteral("-U"), user(), name});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        last_error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}
