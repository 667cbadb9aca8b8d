// Memory of a long session in the window: the Bluetooth transmit test of the main window run
// with Test Times set to many repetitions against the simulated board at a fast time scale.
// Prints the resident memory after the first 100 repetitions and at the end, and checks that
// the session's log file holds every line the two log panes received, while the panes keep
// only their last entries.
//   bench_session_memory [REPETITIONS]     (default 10000)
// Exit code 1 when a line is missing from the log file or the run does not complete.
#include "SimBackend.h"
#include "SimBoard.h"
#include "config/FaceConfig.h"
#include "fun/RollingLogFile.h"
#include "gol/gol.h"
#include "main_face/AppStart.h"
#include "main_face/LogPaneEcho.h"
#include "main_face/MainDlg.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"
#include "support/ResidentMemory.h"
#include "update/VersionUpdate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

long linesIn(const QString &path, int files)
{
    long lines = 0;
    for (int index = 0; index < files; ++index) {
        QFile file(RollingLogFile::rotatedPath(path, index));
        if (file.open(QIODevice::ReadOnly)) {
            lines += file.readAll().count('\n');
        }
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir work;
    qputenv("XDG_DATA_HOME", QDir(work.path()).filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QDir::setCurrent(work.path());
    gol::init(&app);
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_BLUETOOTH_TX_CONT), repetitions);

    auto backend = std::make_shared<SimBackend>();
    const std::shared_ptr<SimBoard> board = backend->addBoard();
    board->setTimeScale(0.01);
    // The window's memory is measured, not the frames the board would otherwise keep.
    board->setRecording(false);
    MainDlg window(backend);
    window.show();
    RfTestDlg &face = *window.rf_test_face;

    const QString log_path = QDir(work.path()).filePath(QStringLiteral("session.log"));
    const RollingLogFile::Limits limits;
    long pane_lines = 0;
    int started = 0;
    long at_100_kb = 0;
    // The repetition at which both panes first hold as many entries as they keep.
    int panes_full_at = 0;
    long at_full_kb = 0;
    long peak_kb = 0;
    std::vector<std::unique_ptr<LogPaneEcho>> echoes;
    {
        auto session_log = std::make_unique<RollingLogFile>(log_path, limits);
        echoes = AppStart::echoLogPanes(face, *session_log, false);
        for (QPlainTextEdit *pane : {face.rfTestLogPTE, face.rfTranLogPTE}) {
            echoes.push_back(std::make_unique<LogPaneEcho>(pane, [&](const QString &text) {
                pane_lines += text.count(QLatin1Char('\n')) + 1;
                if (text.contains(QStringLiteral("[Reset Command]"))) {
                    ++started;
                    if (started == 101) {
                        at_100_kb = residentKb();
                    }
                    const auto full = [](const QPlainTextEdit *p) {
                        return p->blockCount() >= p->maximumBlockCount();
                    };
                    if (panes_full_at == 0 && full(face.rfTestLogPTE) && full(face.rfTranLogPTE)) {
                        panes_full_at = started - 1;
                        at_full_kb = residentKb();
                    }
                    if (started % 500 == 1 && started > 1) {
                        std::fprintf(stderr, "after %d repetitions: %ld KiB\n", started - 1,
                                     residentKb());
                    }
                }
                if (at_100_kb > 0 && started % 100 == 0) {
                    peak_kb = std::max(peak_kb, residentKb());
                }
            }));
        }
        // The window is ready once its update check exists; Open then finds the board.
        // Waiting for events, not polling for them, keeps the benchmark's own CPU out of the
        // run; the heartbeat wakes the loop to check its time limits.
        QTimer heartbeat;
        heartbeat.start(100);
        const auto waitFor = [&app](const std::function<bool()> &ready) {
            QElapsedTimer waited;
            waited.start();
            while (!ready() && waited.elapsed() < 30000) {
                app.processEvents(QEventLoop::WaitForMoreEvents);
            }
            return ready();
        };
        if (!waitFor([&] { return window.version_update != nullptr; })) {
            std::fprintf(stderr, "the window did not start\n");
            return 1;
        }
        face.usbOpenCtrlBt->click();
        if (!face.usb_setting_ctrl->isOpen()) {
            std::fprintf(stderr, "the simulated board did not open\n");
            return 1;
        }
        QPushButton *start = face.bluetoothStartBt;
        const QString idle_text = start->text();
        QElapsedTimer timer;
        timer.start();
        start->click();
        // A run that stalls for 30 s ends the benchmark as failed.
        QElapsedTimer quiet;
        quiet.start();
        long seen_lines = 0;
        while (!(started >= repetitions && start->text() == idle_text) && quiet.elapsed() < 30000) {
            app.processEvents(QEventLoop::WaitForMoreEvents);
            if (pane_lines != seen_lines) {
                seen_lines = pane_lines;
                quiet.restart();
            }
        }
        const double seconds = timer.elapsed() / 1000.0;
        peak_kb = std::max(peak_kb, residentKb());
        echoes.clear();
        session_log.reset();
        const long file_lines = linesIn(log_path, limits.files);
        std::printf("window: %d repetitions in %.1f s; RSS after 100: %ld KiB, after %d (panes "
                    "full): %ld KiB, highest after: %ld KiB (+%ld KiB from 100, +%ld KiB from "
                    "%d); pane entries kept: %d + %d; log lines received %ld, in the "
                    "session log %ld (+1 start line)\n",
                    started, seconds, at_100_kb, panes_full_at, at_full_kb, peak_kb,
                    peak_kb - at_100_kb, at_full_kb > 0 ? peak_kb - at_full_kb : 0, panes_full_at,
                    face.rfTestLogPTE->blockCount(), face.rfTranLogPTE->blockCount(), pane_lines,
                    file_lines);
        return started >= repetitions && file_lines == pane_lines + 1 ? 0 : 1;
    }
}
