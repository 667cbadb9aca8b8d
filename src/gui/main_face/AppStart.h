#pragma once

#include <functional>
#include <memory>

class HidBackend;
class MainDlg;
class QApplication;

// The program's start-up, shared by the product and the demo: they differ only in the device
// backend they hand in.
class AppStart final
{
public:
    AppStart() = delete;

    // The whole start-up: high-DPI policy, the Qt application, the main window over the
    // backend that make_backend builds, then the event loop; returns its exit code.
    static int run(int argc, char **argv,
                   const std::function<std::shared_ptr<HidBackend>()> &make_backend);

    // Before the application object exists: the high-DPI scale-factor policy and scaling.
    static void setHighDpiPolicy();
    // With the application: the signal types, the shared context, then the main window,
    // shown.
    static std::unique_ptr<MainDlg> showMainWindow(QApplication &app,
                                                   std::shared_ptr<HidBackend> backend);
};
