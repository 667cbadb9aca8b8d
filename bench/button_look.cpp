// Memory a test run's Start button looks cost: 220 runs, each showing the Running and Stop
// looks and then Start again, the button painted after each change, in the real dialog. The
// pixmap cache limit is raised so that what the cache keeps shows as resident memory instead
// of being evicted at the default 10 MB. Prints the growth per run.
#include "rf_test/TestPanelViews.h"
#include "support/GuiBench.h"
#include "support/ResidentMemory.h"

#include <QFile>
#include <QPixmapCache>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr int RUNS = 220;

void showAndPaint(QPushButton *button, TestPanelViews::StartLook look)
{
    TestPanelViews::reflashStartBtView(button, look);
    button->grab();
}

} // namespace

int main(int argc, char **argv)
{
    GuiBench bench(argc, argv);
    QPixmapCache::setCacheLimit(1024 * 1024);
    RfTestDlg &dialog = bench.dialog();
    dialog.show();
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("bluetoothStartBt"));
    if (button == nullptr) {
        std::fprintf(stderr, "no Start button\n");
        return 1;
    }
    using Look = TestPanelViews::StartLook;
    // The first runs make what every run shares (fonts, icons, the first images).
    for (int run = 0; run < 5; ++run) {
        showAndPaint(button, Look::Running);
        showAndPaint(button, Look::Start);
    }
    const long before_kb = residentKb();
    for (int run = 0; run < RUNS; ++run) {
        showAndPaint(button, Look::Running);
        showAndPaint(button, Look::Stop);
        showAndPaint(button, Look::Start);
    }
    const long grown_kb = residentKb() - before_kb;
    std::printf("%d runs: resident memory +%ld KB, %.1f KB per run\n", RUNS, grown_kb,
                static_cast<double>(grown_kb) / RUNS);
    return 0;
}
