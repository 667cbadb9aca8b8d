// The baseline for the start-up benchmark: a bare Qt main window of the size and place the
// tool's window takes (six tenths of the screen, centred), built with the same flags.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char **argv)
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QMainWindow window;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int width = screen.width() * 6 / 10;
    const int height = screen.height() * 6 / 10;
    window.setGeometry(screen.left() + (screen.width() - width) / 2,
                       screen.top() + (screen.height() - height) / 2, width, height);
    window.show();
    return app.exec();
}
