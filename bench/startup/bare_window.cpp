// The baseline for the start-up benchmark: a bare Qt main window of the size and place the
// tool's window takes (six tenths of the screen, centred), built with the same flags. Built
// with WINDOW_TEXT it also shows one line of Chinese and Latin text in the forms' font: what
// any window that draws text pays for fonts before its map.
#include <QApplication>
#include <QLabel>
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
#ifdef WINDOW_TEXT
    QLabel label(QStringLiteral("蓝牙测试 Bluetooth RF test 2402 MHz"));
    label.setFont(QFont(QStringLiteral("Times New Roman"), 12));
    window.setCentralWidget(&label);
#endif
    window.show();
    return app.exec();
}
