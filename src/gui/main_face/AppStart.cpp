#include "main_face/AppStart.h"

#include "gol/gol.h"
#include "main_face/MainDlg.h"

#include <QApplication>

int AppStart::run(int argc, char **argv,
                  const std::function<std::shared_ptr<HidBackend>()> &make_backend)
{
    setHighDpiPolicy();
    QApplication app(argc, argv);
    const std::unique_ptr<MainDlg> main_dlg = showMainWindow(app, make_backend());
    return app.exec();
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
