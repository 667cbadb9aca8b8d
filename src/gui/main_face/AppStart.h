#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class HidBackend;
class LogPaneEcho;
class MainDlg;
class QApplication;
class RfTestDlg;
class RollingLogFile;

// The program's start-up, shared by the product and the demo: they differ only in the device
// backend they hand in.
class AppStart final
{
public:
    AppStart() = delete;

    // The whole start-up: the program's identity, --help and --version (printed, exit code 0,
    // no display needed), --self-check, else the high-DPI policy, raster-only windows, the Qt
    // application, the main window over the backend that make_backend builds (its log panes
    // kept in the session's log file, and echoed on standard error with -v), then the event
    // loop; returns its exit code.
    // description: the program's line in --help.
    static int run(int argc, char **argv, const QString &description,
                   const std::function<std::shared_ptr<HidBackend>()> &make_backend);

    // Application name, version, organisation and desktop file name; before the application
    // object exists.
    static void setIdentity();
    static QStringList arguments(int argc, char **argv);
    enum class CommandLineRequest
    {
        start,      // no option of the tool that ends at once: start the window
        help,       // --help, -h, --help-all
        version,    // --version
        self_check, // --self-check
    };
    struct CommandLine
    {
        CommandLineRequest request = CommandLineRequest::start;
        // -v, --verbose: the log panes' lines also go to standard error, as the command line
        // prints its log.
        bool verbose = false;
    };
    // What the command line asks for; other arguments are ignored. Needs no application object.
    static CommandLine parseCommandLine(const QStringList &arguments);
    // The text printed for a request ("" for start): the help text needs an application
    // object (its usage line names the program), the version line does not.
    static QString commandLineAnswer(CommandLineRequest request, const QString &description);
    // --self-check: with the application object as the window would have it, what the program
    // needs (SelfCheck); prints the version line and returns 0, or prints what is missing on
    // the error output and returns 1. Writes no file.
    static int selfCheck(int argc, char **argv, const QString &description);

    // Before the application object exists: the high-DPI scale-factor policy and scaling.
    static void setHighDpiPolicy();
    // Before the application object exists: the X11 backend loads no OpenGL stack for the
    // windows (the tool paints with the raster engine only), unless QT_XCB_GL_INTEGRATION
    // already names a choice. True when it set the variable, which the backend reads when the
    // first window is created; it is removed again after that.
    static bool setRasterOnlyWindows();
    // With the application: the signal types, the shared context, then the main window,
    // shown.
    static std::unique_ptr<MainDlg> showMainWindow(QApplication &app,
                                                   std::shared_ptr<HidBackend> backend);
    // Both log panes into the session's log file (after a line that marks the start), and to
    // standard error as well with verbose; the echoes last as long as the vector.
    static std::vector<std::unique_ptr<LogPaneEcho>>
    echoLogPanes(RfTestDlg &face, RollingLogFile &session_log, bool verbose);
};
