#pragma once

#include "LineDbConfig.h"
#include "LineYield.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QThread;
class QTimer;
class LineYieldReader;

namespace QtCharts {
class QChartView;
} // namespace QtCharts

// The line as the line database sees it, for all stations: the final yield per station and
// hour as a chart, the yield table (from the view line_yield_hourly) and the boards whose
// latest record failed. Read by a LineYieldReader on a thread of its own, every kRefreshMs
// while shown and on Refresh; a slow or unreachable server never holds the GUI thread. GUI
// thread only.
class LineView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 30000;

    explicit LineView(const LineDbConfig &config, QWidget *parent = nullptr);
    ~LineView() override;

    // Asks for the figures now unless a read is on its way; shown() once they are.
    void refresh();
    const LineYield &yield() const { return current; }
    void reflashView();

signals:
    void shown();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showYield(const LineYield &yield);
    void fillChart();
    void fillHours();
    void fillFailing();
    void showStatus();

    QThread *thread;
    LineYieldReader *reader;
    QTimer *timer;
    bool reading = false;
    LineYield current;
    QLabel *status_label;
    QPushButton *refresh_button;
    QtCharts::QChartView *chart_view;
    QLabel *hours_title;
    QTableWidget *hours_table;
    QLabel *failing_title;
    QTableWidget *failing_table;
};
