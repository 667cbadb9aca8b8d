#pragma once

namespace QtCharts {
class QChart;
} // namespace QtCharts

// Empties a chart for new contents: its series and axes removed and freed.
class ChartReset
{
public:
    static void clear(QtCharts::QChart *chart);
};
