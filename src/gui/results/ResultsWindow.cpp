/*
 * Shows the stored records as a filtered table above a chart, with a switch to a line-database
 * view. Each filter edit restarts a pause timer, and reload() then gives the model the filter and
 * asks the store for that filter's chart in start-time order. Replies from the store carry query
 * ids, and any chart or export reply whose id is not the latest asked for is dropped.
 * recordsShown() is emitted once the table's first page and the chart have both arrived.
 * recordStored() adds matching new records to the table and asks for a new chart when none is on
 * its way.
 */
#include "ResultsWindow.h"

#include "ChartReset.h"
#include "LineView.h"
#include "RecordTableModel.h"
#include "VerdictTexts.h"
#include "fun/Fun.h"
#include "gol/gol.h"
#include "language/view_str.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

QT_CHARTS_USE_NAMESPACE

namespace {

// Up to 400 records each point is drawn as a marker; above that the lines are drawn plain.
constexpr int kMarkedRecords = 400;

// The range of y around the values of points, with a margin.
void fitRange(QValueAxis *y, const QVector<QPointF> &points)
{
    // points must hold at least one point.
    double low = points[0].y();
    double high = low;
    for (const QPointF &p : points) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    // A tenth of the span, at least 1: values from 40 to 60 give 38 to 62 before rounding, and
    // values all equal to 5 give 4 to 6.
    const double margin = std::max(1.0, (high - low) * 0.1);
    y->setRange(low - margin, high + margin);
    // Round steps, so that labels never repeat a rounded value.
    y->applyNiceNumbers();
}

// The value axis of a measured quantity: Bluetooth receive count ("Rx") on the left, 2.4G
// receive percentage ("%") on the right.
QValueAxis *valueAxis(QChart *chart, RunResult::Family family)
{
    // The family decides both the axis title and its side.
    const bool bt = family == RunResult::Family::Bluetooth;
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%g"));
    y->setTitleText(bt ? QStringLiteral("Rx") : QStringLiteral("%"));
    chart->addAxis(y, bt ? Qt::AlignLeft : Qt::AlignRight);
    return y;
}

// One chart series with its own value axis, for the records of one measured quantity.
// marked: each point drawn as a marker, for a chart of few records.
void addSeries(QChart *chart, QValueAxis *x, const QString &name, const QVector<QPointF> &points,
               Qt::Alignment side, const QColor &color, bool marked)
{
    // No series and no axis for an empty set, so a chart without 2.4G records has no right-hand
    // axis.
    if (points.isEmpty()) {
        return;
    }
    auto *series = new QLineSeries;
    series->setName(name);
    series->setPointsVisible(marked);
    series->setColor(color);
    series->replace(points);
    chart->addSeries(series);
    // Each series gets its own value axis, drawn in the series' colour.
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%g"));
    y->setLinePenColor(color);
    chart->addAxis(y, side);
    series->attachAxis(x);
    series->attachAxis(y);
    fitRange(y, points);
}

} // namespace

ResultsWindow::ResultsWindow(AsyncResultStore &store, QWidget *parent)
    : QWidget(parent, Qt::Window), store(store), model(new RecordTableModel(store, this)),
      filter_pause(new QTimer(this)), from_label(new QLabel(this)),
      from_edit(new QDateTimeEdit(this)), to_label(new QLabel(this)),
      to_edit(new QDateTimeEdit(this)), mac_label(new QLabel(this)), mac_edit(new QLineEdit(this)),
      verdict_label(new QLabel(this)), verdict_box(new QComboBox(this)),
      csv_button(new QPushButton(this)), csv_bom_button(new QPushButton(this)),
      json_button(new QPushButton(this)), count_label(new QLabel(this)),
      frequency_check(new QCheckBox(this)), latest_check(new QCheckBox(this)),
      table(new QTableView(this)), chart_view(new QChartView(new QChart, this)),
      source_label(new QLabel(this)), source_box(new QComboBox(this)),
      pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("resultsWindow"));
    resize(960, 640);
    for (QDateTimeEdit *edit : {from_edit, to_edit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    // One "all" entry and three verdict kinds, texts set by reflashView(); entry v stands for
    // Verdict::Kind(v - 1).
    verdict_box->addItems({QString(), QString(), QString(), QString()});
    mac_edit->setClearButtonEnabled(true);
    table->setModel(model);
    // The database orders the rows: the first click on a header asks it once.
    table->horizontalHeader()->setSortIndicator(RecordTableModel::COL_TIME, Qt::AscendingOrder);
    // With sorting on, a click on a header calls the model's sort().
    table->setSortingEnabled(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    chart_view->setRenderHint(QPainter::Antialiasing);
    chart_view->setMinimumHeight(280);
    chart_view->chart()->legend()->setAlignment(Qt::AlignBottom);
    chart_view->chart()->setMargins(QMargins(4, 4, 4, 4));

    auto *filters = new QHBoxLayout;
    latest_check->setObjectName(QStringLiteral("latestPerBoardCheck"));
    verdict_box->setObjectName(QStringLiteral("verdictBox"));
    for (QWidget *w :
         std::initializer_list<QWidget *>{from_label, from_edit, to_label, to_edit, mac_label,
                                          mac_edit, verdict_label, verdict_box, latest_check}) {
        filters->addWidget(w);
    }
    filters->addStretch();
    // Hidden until "latest per board" is checked.
    table->setColumnHidden(RecordTableModel::COL_BOARD_FLAG, true);
    auto *actions = new QHBoxLayout;
    actions->addWidget(count_label);
    actions->addStretch();
    frequency_check->setObjectName(QStringLiteral("frequencyChartCheck"));
    actions->addWidget(frequency_check);
    actions->addWidget(csv_button);
    actions->addWidget(csv_bom_button);
    actions->addWidget(json_button);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(table);
    splitter->addWidget(chart_view);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    auto *local = new QWidget(this);
    auto *local_layout = new QVBoxLayout(local);
    local_layout->setContentsMargins(0, 0, 0, 0);
    local_layout->addLayout(filters);
    local_layout->addWidget(splitter, 1);
    local_layout->addLayout(actions);
    pages->addWidget(local);
    source_box->setObjectName(QStringLiteral("resultsSourceBox"));
    // Entry 0 is the local database, entry 1 the line database.
    source_box->addItems({QString(), QString()});
    auto *source = new QHBoxLayout;
    source->addWidget(source_label);
    source->addWidget(source_box);
    source->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addWidget(pages, 1);
    // Greys out the line entry until a configuration is handed over.
    setLineDatabase({});

    const QDateTime now = QDateTime::currentDateTime();
    // Opened at any hour, the range runs from 00:00 thirty days back to 00:00 of the next day, so
    // all of today is included.
    from_edit->setDateTime(QDateTime(now.date().addDays(-30), QTime(0, 0)));
    to_edit->setDateTime(QDateTime(now.date().addDays(1), QTime(0, 0)));

    // Each edit restarts the timer, so typing leads to a single reload kFilterPauseMs after the
    // last key.
    filter_pause->setSingleShot(true);
    filter_pause->setInterval(kFilterPauseMs);
    connect(filter_pause, &QTimer::timeout, this, &ResultsWindow::reload);
    const auto edited = [this] {
        filter_pause->start();
        // The edited filter's chart, and those of the next keys, are then made from memory.
        this->store.prepareCharts();
    };
    connect(from_edit, &QDateTimeEdit::dateTimeChanged, this, edited);
    connect(to_edit, &QDateTimeEdit::dateTimeChanged, this, edited);
    connect(mac_edit, &QLineEdit::textChanged, this, edited);
    connect(verdict_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, edited);
    // Toggling reloads at once, without the pause.
    connect(latest_check, &QCheckBox::toggled, this, [this](bool on) {
        table->setColumnHidden(RecordTableModel::COL_BOARD_FLAG, !on);
        reload();
    });
    connect(source_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { showLine(index == 1); });
    connect(frequency_check, &QCheckBox::toggled, this, &ResultsWindow::fillChart);
    connect(csv_button, &QPushButton::clicked, this,
            [this] { askAndExport(RecordExporter::Format::Csv); });
    connect(csv_bom_button, &QPushButton::clicked, this,
            [this] { askAndExport(RecordExporter::Format::CsvForSpreadsheets); });
    connect(json_button, &QPushButton::clicked, this,
            [this] { askAndExport(RecordExporter::Format::Json); });
    // The model's first page is shown, so the table no longer holds back recordsShown().
    connect(model, &RecordTableModel::loaded, this, [this] {
        table_pending = false;
        // Fitted once, to the first rows shown: a filter keeps the widths, the user's too.
        if (!columns_fitted && model->rowCount() > 0) {
            table->resizeColumnsToContents();
            columns_fitted = true;
        }
        showCount();
        shownIfComplete();
    });
    // The count follows rows added by later pages and by new records.
    connect(model, &QAbstractItemModel::rowsInserted, this, &ResultsWindow::showCount);
    connect(&store, &AsyncResultStore::charted, this, &ResultsWindow::showChart);
    connect(&store, &AsyncResultStore::exported, this, &ResultsWindow::exportDone);
    reflashView();
    // Called last, after the connections, so the first replies are caught.
    reload();
}

QChart *ResultsWindow::chart() const
{
    return chart_view->chart();
}

bool ResultsWindow::frequencyChart() const
{
    return frequency_check->isChecked();
}

void ResultsWindow::setFrequencyChart(bool on)
{
    frequency_check->setChecked(on);
}

RecordFilter ResultsWindow::filter() const
{
    // Starts from the model's filter, so its order survives; only the fields the controls set are
    // replaced.
    RecordFilter f = model->filter();
    f.from = from_edit->dateTime();
    f.to = to_edit->dateTime();
    f.mac = mac_edit->text().trimmed();
    f.latest_per_board = latest_check->isChecked();
    f.verdict.reset();
    // Index 0 means any verdict.
    const int v = verdict_box->currentIndex();
    if (v > 0) {
        f.verdict = Verdict::Kind(v - 1);
    }
    return f;
}

void ResultsWindow::setFilter(const RecordFilter &f)
{
    // Blocked so that setting each control neither starts the pause nor triggers the latest
    // toggle's own reload; reload() runs once at the end.
    const QSignalBlocker b1(from_edit), b2(to_edit), b3(mac_edit), b4(verdict_box),
        b5(latest_check);
    latest_check->setChecked(f.latest_per_board);
    table->setColumnHidden(RecordTableModel::COL_BOARD_FLAG, !f.latest_per_board);
    // An invalid time leaves its edit as it was.
    if (f.from.isValid()) {
        from_edit->setDateTime(f.from.toLocalTime());
    }
    if (f.to.isValid()) {
        to_edit->setDateTime(f.to.toLocalTime());
    }
    mac_edit->setText(f.mac);
    verdict_box->setCurrentIndex(f.verdict ? int(*f.verdict) + 1 : 0);
    reload();
}

void ResultsWindow::setLatestPerBoard(bool on)
{
    latest_check->setChecked(on);
}

void ResultsWindow::setLineDatabase(const LineDbConfig &config)
{
    line_config.reset();
    if (config.isConfigured()) {
        line_config = config;
    }
    // The line entry of the switch: offered, or greyed with the reason.
    auto *items = qobject_cast<QStandardItemModel *>(source_box->model());
    // Entry 1, the line database.
    QStandardItem *line_item = items->item(1);
    line_item->setEnabled(line_config.has_value());
    line_item->setToolTip(line_config ? QString() : gol::text(view_str::LINE_NOT_CONFIGURED_STR));
}

bool ResultsWindow::showLine(bool on)
{
    // Refused without a line configuration.
    if (on && !line_config) {
        return false;
    }
    if (on && line_view == nullptr) {
        // Its reader and connection exist from the first time the line is shown.
        line_view = new LineView(*line_config, pages);
        pages->addWidget(line_view);
    }
    {
        // Blocked so that the index change does not call showLine() again.
        const QSignalBlocker blocker(source_box);
        source_box->setCurrentIndex(on ? 1 : 0);
    }
    pages->setCurrentIndex(on ? 1 : 0);
    return true;
}

void ResultsWindow::reload()
{
    // Stopped so that an edit waiting on the timer does not cause a second reload.
    filter_pause->stop();
    const RecordFilter f = filter();
    // Set before setFilter(), so a loaded() from the new page clears it.
    table_pending = true;
    model->setFilter(f);
    askChart();
}

void ResultsWindow::askChart()
{
    // Over the records in the order they were made, whatever the table's order.
    RecordFilter in_time = model->filter();
    // The chart always runs over start time ascending.
    in_time.order_by = QStringLiteral("start_time");
    in_time.descending = false;
    chart_query = store.chart(in_time);
}

void ResultsWindow::recordStored(const ResultRecord &record)
{
    // Records the filter does not let through change neither the table nor the chart.
    if (!model->filter().matches(record)) {
        return;
    }
    model->addRecord(record);
    showCount();
    // A chart on its way was asked for after the record was stored, and has it. The next
    // records' charts are made from memory.
    if (chart_query == 0) {
        store.prepareCharts();
        askChart();
    }
}

void ResultsWindow::showCount()
{
    // Until the chart has counted them, the count of a long list stays as it was.
    if (model->total() >= 0) {
        count_label->setText(gol::text(view_str::RES_RECORDS_STR).arg(model->total()));
    }
}

void ResultsWindow::showChart(int query, const RecordChart &chart)
{
    if (query != chart_query) {
        return; // a later request is on its way
    }
    // 0 marks that no chart request is outstanding.
    chart_query = 0;
    shown_chart = chart;
    // The chart's record count gives the model its total, sparing a count of the rows.
    model->setTotal(chart.records);
    showCount();
    fillChart();
    shownIfComplete();
}

void ResultsWindow::shownIfComplete()
{
    if (!table_pending && chart_query == 0) {
        emit recordsShown();
    }
}

void ResultsWindow::fillChart()
{
    QChart *chart = chart_view->chart();
    // Emptied before the chosen chart is built again.
    ChartReset::clear(chart);
    if (frequencyChart()) {
        fillFrequencyChart(chart);
    } else {
        fillRecordChart(chart);
    }
}

void ResultsWindow::fillRecordChart(QChart *chart)
{
    auto *x = new QValueAxis;
    x->setLabelFormat(QStringLiteral("%d"));
    // At least 2: no records give a range of 0 to 2, 5 records give 0 to 6 with 7 ticks, and 30
    // records give 0 to 31 with rounded steps.
    const int last = std::max(2, shown_chart.records + 1);
    x->setRange(0, last);
    // Ticks on whole record numbers: one per record for a few, nice steps for many.
    if (last <= 10) {
        x->setTickCount(last + 1);
    } else {
        x->applyNiceNumbers();
    }
    x->setTitleText(gol::text(view_str::RES_CHART_X_STR));
    chart->addAxis(x, Qt::AlignBottom);
    // Markers only where they can be told apart; their painting dominates a long series.
    const bool marked = shown_chart.records <= kMarkedRecords;
    addSeries(chart, x, gol::text(view_str::RES_BT_RX_COUNT_STR), shown_chart.bt_counts,
              Qt::AlignLeft, QColor(0, 0, 205), marked);
    addSeries(chart, x, gol::text(view_str::RES_24G_RX_PERCENT_STR), shown_chart.rf24g_percents,
              Qt::AlignRight, QColor(205, 100, 0), marked);
    chart->setTitle(gol::text(view_str::RES_CHART_TITLE_STR));
}

void ResultsWindow::fillFrequencyChart(QChart *chart)
{
    auto *x = new QValueAxis;
    x->setLabelFormat(QStringLiteral("%d"));
    x->setRange(2400, 2480);
    x->setTickCount(9); // every 10 MHz
    x->setTitleText(gol::text(view_str::RES_CHART_FREQ_X_STR));
    chart->addAxis(x, Qt::AlignBottom);
    // One value axis per family, fitted to all of that family's points.
    QValueAxis *bt_axis = nullptr;
    QValueAxis *rf24g_axis = nullptr;
    QVector<QPointF> bt_points;
    QVector<QPointF> rf24g_points;
    for (const FrequencySeries::Line &line : shown_chart.lines) {
        const bool bt = line.family == RunResult::Family::Bluetooth;
        // A reference to the pointer, so the axis created below is kept in the right variable for
        // the later lines of that family.
        QValueAxis *&y = bt ? bt_axis : rf24g_axis;
        if (y == nullptr) {
            y = valueAxis(chart, line.family);
        }
        (bt ? bt_points : rf24g_points) += line.points;
        auto *series = new QLineSeries;
        // Trimmed so an empty MAC or mode leaves no stray space; a second or later pass gets a
        // suffix such as " #2".
        QString name = QStringLiteral("%1 %2").arg(line.mac, line.mode_name).trimmed();
        if (line.pass > 1) {
            name += QStringLiteral(" #%1").arg(line.pass);
        }
        series->setName(name);
        series->setPointsVisible(true);
        series->replace(line.points);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // Fitted once every line has been added, over all points of that family.
    if (bt_axis != nullptr) {
        fitRange(bt_axis, bt_points);
    }
    if (rf24g_axis != nullptr) {
        fitRange(rf24g_axis, rf24g_points);
    }
    chart->setTitle(gol::text(view_str::RES_CHART_FREQ_TITLE_STR));
}

void ResultsWindow::exportShown(const QString &path, RecordExporter::Format format)
{
    // Cleared so that a direct call shows no message box on failure; askAndExport() sets the title
    // after this call.
    export_title.clear();
    export_query = store.exportTo(path, format, model->filter());
}

void ResultsWindow::exportDone(int query, bool ok)
{
    // Replies to an earlier export are ignored.
    if (query != export_query) {
        return;
    }
    export_query = 0;
    if (!ok && !export_title.isEmpty()) {
        QMessageBox::critical(this, export_title, gol::text(view_str::RES_EXPORT_FAIL_STR));
    }
    emit exportFinished(ok);
}

void ResultsWindow::askAndExport(RecordExporter::Format format)
{
    // Both CSV formats share the .csv filter and name.
    const bool csv = format != RecordExporter::Format::Json;
    const QString title = gol::text(format == RecordExporter::Format::CsvForSpreadsheets
                                        ? view_str::RES_EXPORT_CSV_BOM_STR
                                    : csv ? view_str::RES_EXPORT_CSV_STR
                                          : view_str::RES_EXPORT_JSON_STR);
    QString path = gol::fun->getSaveFile(
        {{csv ? QStringLiteral("CSV") : QStringLiteral("JSON"),
          csv ? QStringLiteral(".csv") : QStringLiteral(".json")}},
        csv ? QStringLiteral("results.csv") : QStringLiteral("results.json"), title);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    exportShown(path, format);
    export_title = title;
}

void ResultsWindow::reflashView()
{
    setWindowTitle(gol::text(view_str::RES_WINDOW_TITLE_STR));
    from_label->setText(gol::text(view_str::RES_FROM_STR));
    to_label->setText(gol::text(view_str::RES_TO_STR));
    mac_label->setText(gol::text(view_str::RES_MAC_STR));
    verdict_label->setText(gol::text(view_str::RES_VERDICT_STR));
    verdict_box->setItemText(0, gol::text(view_str::RES_ALL_STR));
    // Each kind sits at int(k) + 1, matching how filter() reads the box.
    for (Verdict::Kind k : {Verdict::Kind::NoLimits, Verdict::Kind::Pass, Verdict::Kind::Fail}) {
        verdict_box->setItemText(int(k) + 1, VerdictTexts::kindText(k));
    }
    frequency_check->setText(gol::text(view_str::RES_CHART_FREQ_STR));
    latest_check->setText(gol::text(view_str::RES_LATEST_PER_BOARD_STR));
    source_label->setText(gol::text(view_str::RES_SOURCE_STR));
    source_box->setItemText(0, gol::text(view_str::RES_SOURCE_LOCAL_STR));
    source_box->setItemText(1, gol::text(view_str::RES_SOURCE_LINE_STR));
    if (line_view != nullptr) {
        line_view->reflashView();
    }
    csv_button->setText(gol::text(view_str::RES_EXPORT_CSV_STR));
    csv_bom_button->setText(gol::text(view_str::RES_EXPORT_CSV_BOM_STR));
    json_button->setText(gol::text(view_str::RES_EXPORT_JSON_STR));
    // The table texts change language too, then the count and chart are redrawn in it.
    model->retranslate();
    showCount();
    fillChart();
}
