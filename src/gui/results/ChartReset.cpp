/*
 * Empties a chart for refilling by removing all its series, then detaching and deleting each axis.
 */
#include "ChartReset.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>

QT_CHARTS_USE_NAMESPACE

void ChartReset::clear(QChart *chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}
