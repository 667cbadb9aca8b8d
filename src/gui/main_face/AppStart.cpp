/*
 * Starts the program: sets the application identity, then parses the command line. Help and
 * version are answered by a core application with no display. Self-check uses a full QApplication
 * but opens no window. Otherwise, the DPI and X11 settings are made before QApplication exists,
 * the main window is shown, and both log panes are copied into the session log until the event
 * loop ends.
 */
#include "main_face/AppStart.h"

#include "config/SettingsLocation.h"
#include "fun/RollingLogFile.h"
#include "gol/gol.h"
#include "main_face/LogPaneEcho.h"
#include "main_face/MainDlg.h"
#include "res/FontFallback.h"
#include "rf_test/LogViewCtrl.h"
#include "rf_test/RfTestDlg.h"
#include "update/SelfCheck.h"
#include "version/Version.h"

#include "RfToolVersion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>

#include <cstdio>

int AppStart::run(int argc, char **argv, const QString &description,
                  const std::function<std::shared_ptr<HidBackend>()> &make_backend)
{
    // Set first because the version answer and the session log header read the application name
    // and version.
    setIdentity();
    const CommandLine command_line = parseCommandLine(arguments(argc, argv));
    if (command_line.request == CommandLineRequest::self_check) {
        return selfCheck(argc, argv, description);
    }
    if (command_line.request != CommandLineRequest::start) {
        // A core application needs no display.
        const QCoreApplication core(argc, argv);
        // The answer goes to standard output and the program exits with code 0.
        std::fputs(commandLineAnswer(command_line.request, description).toLocal8Bit().constData(),
                   stdout);
        return 0;
    }
    // These policies and attributes only take effect when set before QApplication is constructed.
    setHighDpiPolicy();
    // This is true only when this process set the variable itself, so a value the user set is
    // never removed later.
    const bool raster_only = setRasterOnlyWindows();
    QApplication app(argc, argv);
    FontFallback::applyToFormFont();
    // Declared after app, so the main window is destroyed before the application object.
    const std::unique_ptr<MainDlg> main_dlg = showMainWindow(app, make_backend());
    if (raster_only) {
        // The backend chose with the first window; the programs the tool starts (a document
        // viewer, a new version) get the user's own environment.
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
    // Declared after main_dlg, and the echoes after it, so the echoes, whose callbacks refer to
    // session_log, go first.
    RollingLogFile session_log(LogViewCtrl::sessionLogPath());
    const std::vector<std::unique_ptr<LogPaneEcho>> log_echoes =
        echoLogPanes(*main_dlg->rf_test_face, session_log, command_line.verbose);
    return app.exec();
}

std::vector<std::unique_ptr<LogPaneEcho>>
AppStart::echoLogPanes(RfTestDlg &face, RollingLogFile &session_log, bool verbose)
{
    // The header reads "==== <name> <version> started <local ISO time with milliseconds>".
    session_log.append(QStringLiteral("==== ") + QCoreApplication::applicationName() +
                       QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                       QStringLiteral(" started ") +
                       QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    std::vector<std::unique_ptr<LogPaneEcho>> echoes;
    // Each pane gets one echo into the session log and, with -v, a second echo without a callback.
    for (QPlainTextEdit *pane : {face.rfTestLogPTE, face.rfTranLogPTE}) {
        echoes.push_back(std::make_unique<LogPaneEcho>(
            pane, [&session_log](const QString &text) { session_log.append(text); }));
        if (verbose) {
            echoes.push_back(std::make_unique<LogPaneEcho>(pane));
        }
    }
    return echoes;
}

void AppStart::setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral(RFTOOL_NAME));
    QCoreApplication::setApplicationVersion(Version().calcVersionStr());
    QCoreApplication::setOrganizationName(QStringLiteral(RFTOOL_ORGANIZATION));
    QGuiApplication::setDesktopFileName(QStringLiteral(RFTOOL_APP_ID));
}

QStringList AppStart::arguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i) {
        // The program name at index 0 is included and decoded in the local 8-bit encoding, as for
        // the rest.
        list << QString::fromLocal8Bit(argv[i]);
    }
    return list;
}

namespace {

// The tool's options: --help, --version, --self-check and -v; Qt's own (such as -platform) are
// left to QApplication.
struct Options
{
    // Declared first because help's initializer calls parser.addHelpOption, and members initialise
    // in declaration order.
    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    // Not addVersionOption(): -v is the verbose switch, as on the command line.
    QCommandLineOption version{QStringList{QStringLiteral("version")},
                               QStringLiteral("Displays version information.")};
    QCommandLineOption verbose{
        QStringList{QStringLiteral("v"), QStringLiteral("verbose")},
        QStringLiteral("Also print the test log and the communication log on standard error.")};
    QCommandLineOption self_check{
        QStringLiteral("self-check"),
        QStringLiteral("Checks that this copy can run (an update asks a new version this), "
                       "prints its name and version and ends; exit code 1 and the reason when "
                       "it cannot.")};

    explicit Options(const QString &description = QString())
    {
        parser.setApplicationDescription(description);
        parser.addOption(version);
        parser.addOption(verbose);
        parser.addOption(self_check);
    }
};

} // namespace

AppStart::CommandLine AppStart::parseCommandLine(const QStringList &arguments)
{
    // parse rather than process, so an unknown option neither prints an error nor ends the
    // program; its result is ignored.
    Options options;
    // Every other argument (Qt's own, such as -platform) is left to QApplication, as before.
    options.parser.parse(arguments);
    CommandLine command_line;
    // Help takes precedence over version, and version over self-check: "--version --self-check"
    // answers with the version.
    if (options.parser.isSet(options.help) || options.parser.isSet(QStringLiteral("help-all"))) {
        command_line.request = CommandLineRequest::help;
    } else if (options.parser.isSet(options.version)) {
        command_line.request = CommandLineRequest::version;
    } else if (options.parser.isSet(options.self_check)) {
        command_line.request = CommandLineRequest::self_check;
    }
    // Read for every request, but only run uses it when starting.
    command_line.verbose = options.parser.isSet(options.verbose);
    return command_line;
}

int AppStart::selfCheck(int argc, char **argv, const QString &description)
{
    // The window system and Qt's plug-ins as the program would use them; no window, no
    // settings, no file written.
    const QApplication app(argc, argv);
    const QStringList problems = SelfCheck::problems();
    if (!problems.isEmpty()) {
        // Each problem goes on its own line to standard error, and the exit code is 1.
        std::fputs((problems.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit().constData(),
                   stderr);
        return 1;
    }
    std::fputs(
        commandLineAnswer(CommandLineRequest::version, description).toLocal8Bit().constData(),
        stdout);
    return 0;
}

QString AppStart::commandLineAnswer(CommandLineRequest request, const QString &description)
{
    if (request == CommandLineRequest::help) {
        // Qt's help text, followed by the settings file path in the platform's separators.
        return Options(description).parser.helpText() + QStringLiteral("\nSettings file: ") +
               QDir::toNativeSeparators(SettingsLocation::current().absoluteFilePath()) +
               QLatin1Char('\n');
    }
    if (request == CommandLineRequest::version) {
        return QCoreApplication::applicationName() + QLatin1Char(' ') +
               QCoreApplication::applicationVersion() + QLatin1Char('\n');
    }
    // Start and self-check have no text answer here.
    return QString();
}

void AppStart::setHighDpiPolicy()
{
    // PassThrough keeps fractional scale factors such as 1.5 instead of rounding them.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
}

bool AppStart::setRasterOnlyWindows()
{
    // Qt's X11 backend otherwise loads and initialises OpenGL for the first window, which is
    // most of a start-up's time with a software renderer; nothing here draws with OpenGL.
    if (qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        // A value the user set is kept, and false tells run not to unset it.
        return false;
    }
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return true;
}

std::unique_ptr<MainDlg> AppStart::showMainWindow(QApplication &app,
                                                  std::shared_ptr<HidBackend> backend)
{
    MainDlg::registerSignalTypes();
    // Creates the global settings, language and helper objects before the main window is
    // constructed.
    gol::init(&app);
    auto main_dlg = std::make_unique<MainDlg>(std::move(backend));
    main_dlg->show();
    return main_dlg;
}
