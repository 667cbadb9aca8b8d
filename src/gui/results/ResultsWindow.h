#pragma once

#include "AsyncResultStore.h"
#include "LineDbConfig.h"
#include "RecordChart.h"
#include "RecordExporter.h"
#include "RecordFilter.h"
#include "ResultRecord.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class LineView;
class QTableView;
class QTimer;
class RecordTableModel;

namespace QtCharts {
class QChart;
class QChartView;
} // namespace QtCharts

// History of stored results: a table filtered by start-time range, MAC and verdict and ordered
// by a click on a column's header, export of the shown records to CSV or JSON, and a chart of
// the measured value (Bluetooth receive count and 2.4G receive percentage, each on its own
// axis) over the shown records or, switched by a check box, against frequency with a line per
// board, mode and pass over the band (RecordChart). A top-level window; the store must outlive
// it. GUI thread only. The records are read on the store's thread, the table's a page at a
// time as it scrolls (RecordTableModel): the window shows them when they arrive
// (recordsShown()) and stays responsive meanwhile. An edited filter is asked for once the
// typing pauses. "Latest verdict per board" shows one row per board (its latest record) and
// flags a board whose verdicts disagree. With a line database, the window's source switches to
// the line view (LineView): the yield of every station, read on a thread of its own.
class ResultsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ResultsWindow(AsyncResultStore &store, QWidget *parent = nullptr);

    // How long an edited filter waits for the next key before it is asked for.
    static constexpr int kFilterPauseMs = 250;

    // Sets the filter fields (from/to default to the last 30 days) and reloads.
    void setFilter(const RecordFilter &filter);
    // The filter fields, in the table's order.
    RecordFilter filter() const;
    // Asks the store again with the current filter; recordsShown() once the table's first page
    // and the chart of the latest request are shown.
    void reload();
    // A record just stored: added to the table in its place and the chart asked for again,
    // when the filter lets it through.
    void recordStored(const ResultRecord &record);
    const RecordTableModel &records() const { return *model; }
    QtCharts::QChart *chart() const;
    // Whether the chart shows the values against frequency instead of over the records.
    bool frequencyChart() const;
    void setFrequencyChart(bool on);
    // Writes the shown records (all that the filter lets through) on the store's thread;
    // exportFinished() when done.
    void exportShown(const QString &path, RecordExporter::Format format);
    void reflashView();
    // The line database the source switch offers; without it only this station's store.
    void setLineDatabase(const LineDbConfig &config);
    // Shows the line view (true) or this station's records; false when no line database is set.
    bool showLine(bool on);
    LineView *lineView() const { return line_view; }
    void setLatestPerBoard(bool on);

signals:
    void recordsShown();
    void exportFinished(bool ok);

private:
    void askChart();
    void showChart(int query, const RecordChart &chart);
    void showCount();
    void shownIfComplete();
    void exportDone(int query, bool ok);
    void askAndExport(RecordExporter::Format format);
    void fillChart();
    void fillRecordChart(QtCharts::QChart *chart);
    void fillFrequencyChart(QtCharts::QChart *chart);

    AsyncResultStore &store;
    std::optional<LineDbConfig> line_config;
    RecordTableModel *model;
    QTimer *filter_pause;
    bool table_pending = false;
    bool columns_fitted = false;
    int chart_query = 0;
    RecordChart shown_chart;
    int export_query = 0;
    QString export_title; // the export the user asked for, whose failure is shown
    QLabel *from_label;
    QDateTimeEdit *from_edit;
    QLabel *to_label;
    QDateTimeEdit *to_edit;
    QLabel *mac_label;
    QLineEdit *mac_edit;
    QLabel *verdict_label;
    QComboBox *verdict_box;
    QPushButton *csv_button;
    QPushButton *csv_bom_button;
    QPushButton *json_button;
    QLabel *count_label;
    QCheckBox *frequency_check;
    QCheckBox *latest_check;
    QTableView *table;
    QtCharts::QChartView *chart_view;
    QLabel *source_label;
    QComboBox *source_box;
    QStackedWidget *pages;
    LineView *line_view = nullptr;
};
