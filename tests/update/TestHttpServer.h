#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real HTTP server on 127.0.0.1 (a Python http.server child) serving files
// put into its folder. The first path part picks the behaviour:
//   /f/NAME            the file with its content-length
//   /nolen/NAME        the file without content-length (ends by closing)
//   /badlen/NAME       the file with a content-length that is no number
//   /trunc/NAME        the full content-length, half the bytes, then closes
//   /stall/NAME        the full content-length, half the bytes, then silence
//   /cs/CHARSET/NAME   the file as text/plain in that charset
//   /status/CODE/...   that status with a short body
//   /redirect/REST     302 to /REST
// A missing file is a 404; a query string is ignored.
class TestHttpServer
{
public:
    TestHttpServer();
    ~TestHttpServer();

    bool isRunning() const { return port > 0; }
    QString url(const QString &path) const;
    void put(const QString &name, const QByteArray &data) const;
    // How many requests reached the server so far.
    int requestCount() const;

private:
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
};
