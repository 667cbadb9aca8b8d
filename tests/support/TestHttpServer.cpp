/*
 * Starts a small Python HTTP server in a temporary folder and gives tests its URLs, its served
 * files and a count of requests. The constructor writes the embedded script, starts it with the
 * host's Python and reads the port the script publishes in a file. put() adds files that the
 * running server serves at once, and requestCount() reads the log the script appends to. A failure
 * in the constructor returns early without a server; the destructor kills the process.
 */
#include "TestHttpServer.h"

#include "WineHost.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// Paths: /status/N answers with code N, /redirect/... sends a 302 to the rest of the path, and the
// others serve files/ plus the last path segment as f (plain), cs (charset from the second
// segment), nolen (no length, connection closed), badlen (an unparseable length), trunc (half the
// body) or stall (half, then 30 s of silence); a missing file gets 404.
const char kServerScript[] = R"PY(
import http.server, os, sys, threading, time, urllib.parse

root = sys.argv[1]
log = os.path.join(root, "requests.log")

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, code, headers):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()

    def do_GET(self):
        with open(log, "a") as f:
            f.write(self.path + "\n")
        parts = urllib.parse.urlsplit(self.path).path.lstrip("/").split("/")
        kind = parts[0]
        try:
            if kind == "status":
                body = b"status page"
                self.head(int(parts[1]), [("Content-Length", str(len(body)))])
                self.wfile.write(body)
                return
            if kind == "redirect":
                self.head(302, [("Location", "/" + "/".join(parts[1:])),
                                ("Content-Length", "0")])
                return
            path = os.path.join(root, "files", os.path.basename(parts[-1]))
            if not os.path.isfile(path):
                body = b"not found"
                self.head(404, [("Content-Length", str(len(body)))])
                self.wfile.write(body)
                return
            with open(path, "rb") as f:
                data = f.read()
            if kind == "f":
                self.head(200, [("Content-Length", str(len(data)))])
                self.wfile.write(data)
            elif kind == "cs":
                self.head(200, [("Content-Type", "text/plain; charset=" + parts[1]),
                                ("Content-Length", str(len(data)))])
                self.wfile.write(data)
            elif kind == "nolen":
                self.close_connection = True
                self.head(200, [("Connection", "close")])
                self.wfile.write(data)
            elif kind == "badlen":
                self.close_connection = True
                self.head(200, [("Content-Length", "12abc"), ("Connection", "close")])
                self.wfile.write(data)
            elif kind in ("trunc", "stall"):
                self.close_connection = True
                self.head(200, [("Content-Length", str(len(data)))])
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                if kind == "stall":
                    time.sleep(30)
        except (BrokenPipeError, ConnectionResetError):
            pass

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that give up early are part of the tests

def end_with_folder():
    # Under Wine the test cannot kill this host process: it ends when its folder goes.
    while os.path.isdir(root):
        time.sleep(0.2)
    os._exit(0)

server = Server(("127.0.0.1", 0), Handler)
with open(os.path.join(root, "port.new"), "w") as f:
    f.write(str(server.server_address[1]))
os.replace(os.path.join(root, "port.new"), os.path.join(root, "port"))
threading.Thread(target=end_with_folder, daemon=True).start()
server.serve_forever()
)PY";

} // namespace

TestHttpServer::TestHttpServer()
{
    QDir(dir.path()).mkpath(QStringLiteral("files"));
    const QString script = dir.filePath(QStringLiteral("server.py"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(kServerScript) < 0) {
        return;
    }
    file.close();
    // Under Wine the host's Python, named by scripts/windows/wine-run.sh.
    QString python = qEnvironmentVariable("RFTOOL_TEST_PYTHON");
    if (python.isEmpty()) {
        // RFTOOL_TEST_PYTHON wins over a python3 found on PATH; with neither there is no server.
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    }
    if (python.isEmpty()) {
        return;
    }
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Both paths go through WineHost so a host Python under Wine can open them; the script takes
    // the folder as its root.
    process.start(python, {WineHost::path(script), WineHost::path(dir.path())});
    if (!process.waitForStarted(5000)) {
        return;
    }
    // The port comes in a file: the standard output of a host program started under Wine
    // does not reach the test.
    QFile port_file(dir.filePath(QStringLiteral("port")));
    QDeadlineTimer deadline(20000);
    // Polls every 20 ms for up to 20 s; the script writes port.new and renames it, so an existing
    // port file is complete.
    while (!port_file.exists() && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    if (port_file.open(QIODevice::ReadOnly)) {
        port = port_file.readAll().trimmed().toInt();
    }
}

TestHttpServer::~TestHttpServer()
{
    // Kill ends a Python child started directly; under Wine the script ends itself once the
    // temporary folder is deleted.
    process.kill();
    process.waitForFinished(5000);
}

QString TestHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

void TestHttpServer::put(const QString &name, const QByteArray &data) const
{
    QFile file(dir.filePath(QStringLiteral("files/") + name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
    }
}

int TestHttpServer::requestCount() const
{
    QFile file(dir.filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The script writes one line per GET, so the newlines count the requests.
    return file.readAll().count('\n');
}
