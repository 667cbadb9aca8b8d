// Start-up time of the tool against a bare Qt main window, as whole processes: this program
// starts itself as a child in either mode, and the time from starting the child to the
// child's report that its window was shown is measured. Runs alternate between the modes.
//   bench_startup [runs]          prints both medians and the ratio; fails above 1.5
#include "gol/gol.h"
#include "main_face/AppStart.h"
#include "main_face/MainDlg.h"
#include "usb_hid/HidapiBackend.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double LIMIT = 1.5;

// The child's report, printed once the platform shows the window.
void reportWhenShown(QWidget &window)
{
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window] {
        if (window.windowHandle() != nullptr && window.windowHandle()->isExposed()) {
            std::puts("shown");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    poll->start(0);
}

int runBareChild(int argc, char **argv)
{
    AppStart::setHighDpiPolicy();
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(900, 600);
    window.show();
    reportWhenShown(window);
    return app.exec();
}

int runToolChild(int argc, char **argv)
{
    AppStart::setHighDpiPolicy();
    QApplication app(argc, argv);
    const std::unique_ptr<MainDlg> window =
        AppStart::showMainWindow(app, std::make_shared<HidapiBackend>());
    reportWhenShown(*window);
    return app.exec();
}

double runChild(const QString &program, const QString &mode, const QString &work_dir)
{
    QProcess child;
    child.setWorkingDirectory(work_dir);
    QElapsedTimer timer;
    timer.start();
    child.start(program, {mode});
    if (!child.waitForReadyRead(30000)) {
        std::fprintf(stderr, "child %s did not report\n", qPrintable(mode));
        return -1;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    child.waitForFinished(30000);
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        return runBareChild(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--tool") == 0) {
        return runToolChild(argc, argv);
    }
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    QCoreApplication app(argc, argv);
    // No settings file in the children's working folder: every setting at its default.
    QTemporaryDir work;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> bare, tool;
    runChild(self, QStringLiteral("--bare"), work.path()); // warm the file cache
    runChild(self, QStringLiteral("--tool"), work.path());
    for (int i = 0; i < runs; ++i) {
        bare.push_back(runChild(self, QStringLiteral("--bare"), work.path()));
        tool.push_back(runChild(self, QStringLiteral("--tool"), work.path()));
    }
    if (std::min(*std::min_element(bare.begin(), bare.end()),
                 *std::min_element(tool.begin(), tool.end())) < 0) {
        return 2;
    }
    const double ratio = median(tool) / median(bare);
    std::printf("start-up to window shown, median of %d runs: bare QMainWindow %.1f ms, tool "
                "%.1f ms, ratio %.2f (limit %.1f)\n",
                runs, median(bare), median(tool), ratio, LIMIT);
    return ratio <= LIMIT ? 0 : 1;
}
