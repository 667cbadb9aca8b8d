#include "main_face/AppStart.h"

#include "gol/gol.h"
#include "main_face/MainDlg.h"
#include "version/Version.h"

#include "RfToolVersion.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int AppStart::run(int argc, char **argv,
                  const std::function<std::shared_ptr<HidBackend>()> &make_backend)
{
    setIdentity();
    if (const std::optional<QString> answer = commandLineAnswer(arguments(argc, argv))) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        return 0;
    }
    setHighDpiPolicy();
    QApplication app(argc, argv);
    const std::unique_ptr<MainDlg> main_dlg = showMainWindow(app, make_backend());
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

std::optional<QString> AppStart::commandLineAnswer(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("RF test tool for USB HID radio boards (Bluetooth LE and 2.4G)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Every other argument (Qt's own, such as -platform) is left to QApplication, as before.
    parser.parse(arguments);
    if (parser.isSet(help)) {
        return parser.helpText();
    }
    if (parser.isSet(version)) {
        return QCoreApplication::applicationName() + QLatin1Char(' ') +
               QCoreApplication::applicationVersion() + QLatin1Char('\n');
    }
    return std::nullopt;
}

void AppStart::setHighDpiPolicy()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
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
