#include "main_face/AppStart.h"

#include "config/SettingsLocation.h"
#include "gol/gol.h"
#include "main_face/MainDlg.h"
#include "version/Version.h"

#include "RfToolVersion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

int AppStart::run(int argc, char **argv,
                  const std::function<std::shared_ptr<HidBackend>()> &make_backend)
{
    setIdentity();
    const CommandLineRequest request = commandLineRequest(arguments(argc, argv));
    if (request != CommandLineRequest::start) {
        // A core application needs no display.
        const QCoreApplication core(argc, argv);
        std::fputs(commandLineAnswer(request).toLocal8Bit().constData(), stdout);
        return 0;
    }
    setHighDpiPolicy();
    const bool raster_only = setRasterOnlyWindows();
    QApplication app(argc, argv);
    const std::unique_ptr<MainDlg> main_dlg = showMainWindow(app, make_backend());
    if (raster_only) {
        // The backend chose with the first window; the programs the tool starts (a document
        // viewer, a new version) get the user's own environment.
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
    return app.exec();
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
        list << QString::fromLocal8Bit(argv[i]);
    }
    return list;
}

namespace {

// The tool's options: --help and --version only.
struct Options
{
    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version = parser.addVersionOption();

    Options()
    {
        parser.setApplicationDescription(
            QStringLiteral("RF test tool for USB HID radio boards (Bluetooth LE and 2.4G)."));
    }
};

} // namespace

AppStart::CommandLineRequest AppStart::commandLineRequest(const QStringList &arguments)
{
    Options options;
    // Every other argument (Qt's own, such as -platform) is left to QApplication, as before.
    options.parser.parse(arguments);
    if (options.parser.isSet(options.help) || options.parser.isSet(QStringLiteral("help-all"))) {
        return CommandLineRequest::help;
    }
    return options.parser.isSet(options.version) ? CommandLineRequest::version
                                                 : CommandLineRequest::start;
}

QString AppStart::commandLineAnswer(CommandLineRequest request)
{
    if (request == CommandLineRequest::help) {
        return Options().parser.helpText() + QStringLiteral("\nSettings file: ") +
               QDir::toNativeSeparators(SettingsLocation::current().absoluteFilePath()) +
               QLatin1Char('\n');
    }
    if (request == CommandLineRequest::version) {
        return QCoreApplication::applicationName() + QLatin1Char(' ') +
               QCoreApplication::applicationVersion() + QLatin1Char('\n');
    }
    return QString();
}

void AppStart::setHighDpiPolicy()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
}

bool AppStart::setRasterOnlyWindows()
{
    // Qt's X11 backend otherwise loads and initialises OpenGL for the first window, which is
    // most of a start-up's time with a software renderer; nothing here draws with OpenGL.
    if (qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        return false;
    }
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return true;
}

std::unique_ptr<MainDlg> AppStart::showMainWindow(QApplication &app,
                                                  std::shared_ptr<HidBackend> backend)
{
    MainDlg::registerSignalTypes();
    gol::init(&app);
    auto main_dlg = std::make_unique<MainDlg>(std::move(backend));
    main_dlg->show();
    return main_dlg;
}
