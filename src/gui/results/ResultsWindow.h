#pragma once

#include "AsyncResultStore.h"
#include "RecordExporter.h"
#include "RecordFilter.h"
#include "ResultRecord.h"

#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace QtCharts {
class QChart;
class QChartView;
} // namespace QtCharts

// History of stored results: a table filtered by start-time range, MAC and verdict, export of
// the shown records to CSV or JSON, and a chart of the measured value (Bluetooth receive count
// and 2.4G receive percentage, each on its own axis) over the shown records or, switched by a
// check box, against frequency with a line per board, mode and pass over the band. A
// top-level window; the store must outlive it. GUI thread only. The records are read on the
// store's thread: the window shows them when they arrive (recordsShown()) and stays responsive
// meanwhile.
class ResultsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ResultsWindow(AsyncResultStore &store, QWidget *parent = nullptr);

    // Sets the filter fields (from/to default to the last 30 days) and reloads.
    void setFilter(const RecordFilter &filter);
    RecordFilter filter() const;
    // Asks the store again with the current filter (call after a new record was appended);
    // recordsShown() once the answer to the latest request is shown.
    void reload();
    const QVector<ResultRecord> &shownRecords() const { return shown; }
    QtCharts::QChart *chart() const;
    // Whether the chart shows the values against frequency instead of over the records.
    bool frequencyChart() const;
    void setFrequencyChart(bool on);
    // Writes the shown records; false when the file could not be written.
    bool exportShown(const QString &path, RecordExporter::Format format) const;
    void reflashView();

signals:
    void recordsShown();

private:
    void showPage(int query, const AsyncResultStore::Page &page);
    void askAndExport(RecordExporter::Format format);
    void fillTable();
    void fillChart();
    void fillRecordChart(QtCharts::QChart *chart);
    void fillFrequencyChart(QtCharts::QChart *chart);

    AsyncResultStore &store;
    int pending_query = 0;
    QVector<ResultRecord> shown;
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
    QTableWidget *table;
    QtCharts::QChartView *chart_view;
};
