#pragma once

#include "results/ResultsWindow.h"

#include <QSignalSpy>

// Does what may ask the store again (reload, a filter change) and waits until the results
// window shows the answer.
template <typename Action> bool shownAfter(ResultsWindow &window, const Action &action)
{
    QSignalSpy shown(&window, &ResultsWindow::recordsShown);
    action();
    return shown.wait(30000);
}
