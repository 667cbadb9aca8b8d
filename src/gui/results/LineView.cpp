/*
 * Shows line yield in a status row, a chart and two tables inside a vertical splitter. Reads go to
 * a LineYieldReader moved onto its own QThread. refresh sets reading and queues a read on that
 * thread; the reader's done signal comes back to showYield on the GUI thread, which stores the
 * figures in current, redraws everything and emits shown. The reading flag keeps at most one read
 * in flight, and in the destructor it decides whether the thread can be deleted at once. The timer
 * runs only while the view is shown.
 */
#include "LineView.h"

#include "ChartReset.h"
#include "LineYieldReader.h"
#include "VerdictTexts.h"
#include "gol/gol.h"
#include "language/view_str.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <map>

QT_CHARTS_USE_NAMESPACE

namespace {

// Empty when whole is 0; 47 of 50 gives "94.0 %".
QString percentText(int part, int whole)
{
    return whole == 0 ? QString()
                      : QString::number(100.0 * part / whole, 'f', 1) + QStringLiteral(" %");
}

// Makes a read-only table that selects whole rows and has no row numbers.
QTableWidget *newTable(QWidget *parent)
{
    auto *table = new QTableWidget(parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Fills one cell per string in column order. The row must already exist, which setRowCount
// ensures.
void setRow(QTableWidget *table, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

} // namespace

// The thread and the reader have no parent: the reader must have none to be moved to the thread,
// and both are deleted through the finished connections or in the destructor. The chart view takes
// ownership of the new QChart.
LineView::LineView(const LineDbConfig &config, QWidget *parent)
    : QWidget(parent), thread(new QThread), reader(new LineYieldReader(config)),
      timer(new QTimer(this)), status_label(new QLabel(this)),
      refresh_button(new QPushButton(this)), chart_view(new QChartView(new QChart, this)),
      hours_title(new QLabel(this)), hours_table(newTable(this)), failing_title(new QLabel(this)),
      failing_table(newTable(this))
{
    setObjectName(QStringLiteral("lineView"));
    refresh_button->setObjectName(QStringLiteral("lineRefreshButton"));
    status_label->setObjectName(QStringLiteral("lineStatusLabel"));
    hours_table->setObjectName(QStringLiteral("lineHoursTable"));
    failing_table->setObjectName(QStringLiteral("lineFailingTable"));
    chart_view->setRenderHint(QPainter::Antialiasing);
    chart_view->setMinimumHeight(300);
    chart_view->chart()->legend()->setAlignment(Qt::AlignBottom);
    chart_view->chart()->setMargins(QMargins(4, 4, 4, 4));
    // Column counts match the header lists in reflashView: 9 columns, and 4 + MAC + mode + detail
    // = 7.
    hours_table->setColumnCount(9);
    failing_table->setColumnCount(7);

    auto *top = new QHBoxLayout;
    top->addWidget(status_label, 1);
    top->addWidget(refresh_button);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(chart_view);
    // Each table sits under its title in a widget of its own, so the splitter has three panes:
    // chart, hours and failing.
    for (auto [title, table] : {std::pair<QLabel *, QTableWidget *>{hours_title, hours_table},
                                {failing_title, failing_table}}) {
        auto *part = new QWidget(splitter);
        auto *column = new QVBoxLayout(part);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(title);
        column->addWidget(table, 1);
        splitter->addWidget(part);
    }
    // The 4:2:2 factors give the chart twice the height of each table.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    thread->setObjectName(QStringLiteral("lineView"));
    reader->moveToThread(thread);
    // These connections free the reader and the thread once the thread ends, which covers a
    // destructor that returns while a read still runs.
    connect(thread, &QThread::finished, reader, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The reader lives on another thread, so done arrives queued and showYield runs on the GUI
    // thread.
    connect(reader, &LineYieldReader::done, this, &LineView::showYield);
    thread->start();

    timer->setInterval(kRefreshMs);
    connect(timer, &QTimer::timeout, this, &LineView::refresh);
    connect(refresh_button, &QPushButton::clicked, this, &LineView::refresh);
    reflashView();
}

LineView::~LineView()
{
    thread->quit();
    if (!reading) {
        thread->wait(); // at once: nothing runs there
        delete thread;
    }
    // Else the read on its way ends on its own thread, and the thread and the reader go when
    // it has.
}

// Every show starts the timer and reads at once, so a returning view does not wait kRefreshMs for
// fresh figures.
void LineView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    timer->start();
    refresh();
}

void LineView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden view starts no reads; a read already on its way still ends in showYield.
    timer->stop();
}

void LineView::refresh()
{
    // A click or tick during a read is dropped, not queued.
    if (reading) {
        return;
    }
    reading = true;
    showStatus();
    // Queued: read runs on the reader's thread when its event loop reaches it, and refresh returns
    // at once.
    QMetaObject::invokeMethod(reader, &LineYieldReader::read, Qt::QueuedConnection);
}

void LineView::showYield(const LineYield &yield)
{
    reading = false;
    // The new figures replace all earlier ones, including any error and read time.
    current = yield;
    fillChart();
    fillHours();
    fillFailing();
    showStatus();
    emit shown();
}

// Priority is reading, then error, then the time of the read; when none applies, the label keeps
// its text.
void LineView::showStatus()
{
    if (reading) {
        status_label->setText(gol::text(view_str::LINE_READING_STR));
    } else if (!current.error.isEmpty()) {
        status_label->setText(gol::text(view_str::LINE_ERROR_STR).arg(current.error));
    } else if (current.read_at.isValid()) {
        // The last argument is the refresh period in seconds: 30000 / 1000 = 30.
        status_label->setText(
            gol::text(view_str::LINE_UPDATED_STR)
                .arg(current.read_at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .arg(kRefreshMs / 1000));
    }
}

void LineView::fillChart()
{
    QChart *chart = chart_view->chart();
    // Old series and axes go first, because each fill adds new ones.
    ChartReset::clear(chart);
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("HH:mm"));
    const QDateTime now = QDateTime::currentDateTime();
    // The start of the current hour: at 14:37, last is 14:00.
    const QDateTime last(now.date(), QTime(now.time().hour(), 0));
    // The hours read, a tick every three hours, the latest hour's point clear of the edge.
    x->setRange(last.addSecs(-3600 * (LineYieldReader::kHours - 1)), last.addSecs(3600));
    // kHours / 3 intervals need one more tick than intervals, because both ends carry a tick.
    x->setTickCount(LineYieldReader::kHours / 3 + 1);
    chart->addAxis(x, Qt::AlignBottom);
    auto *y = new QValueAxis;
    y->setRange(0, 100);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(gol::text(view_str::LINE_CHART_Y_STR));
    chart->addAxis(y, Qt::AlignLeft);
    // One line per station: its final yield in each hour over all its products.
    std::map<QString, std::map<qint64, std::pair<int, int>>> stations; // passed, tested
    for (const LineYield::Hour &h : current.hours) {
        // Products of one station in the same hour add into one cell: 9 of 10 and 18 of 20 make 27
        // of 30, or 90 %.
        auto &cell = stations[h.station][h.hour.toMSecsSinceEpoch()];
        cell.first += h.passed;
        cell.second += h.tested;
    }
    for (const auto &[station, hours] : stations) {
        auto *series = new QLineSeries;
        series->setName(station);
        series->setPointsVisible(true);
        for (const auto &[ms, cell] : hours) {
            // The x value is milliseconds since the epoch, the unit QDateTimeAxis plots.
            series->append(double(ms), 100.0 * cell.first / cell.second);
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart->setTitle(gol::text(view_str::LINE_CHART_TITLE_STR));
}

void LineView::fillHours()
{
    hours_table->setRowCount(current.hours.size());
    // Latest hour first.
    for (int i = 0; i < current.hours.size(); ++i) {
        // Row i takes element size - 1 - i, so row 0 shows the last element of current.hours.
        const LineYield::Hour &h = current.hours[current.hours.size() - 1 - i];
        setRow(hours_table, i,
               {h.station, h.product,
                h.hour.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:00")),
                QString::number(h.tested), QString::number(h.first_pass), QString::number(h.passed),
                QString::number(h.failed), percentText(h.first_pass, h.tested),
                percentText(h.passed, h.tested)});
    }
    hours_table->resizeColumnsToContents();
}

void LineView::fillFailing()
{
    failing_table->setRowCount(current.failing.size());
    for (int i = 0; i < current.failing.size(); ++i) {
        const ResultRecord &r = current.failing[i];
        setRow(failing_table, i,
               {r.run.start_time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                r.station, r.product, r.serial, r.run.mac, r.run.mode_name,
                VerdictTexts::limitText(r.verdict.failed_limit) + QStringLiteral(": ") +
                    r.verdict.detail});
        // Column 6 is the detail column, the one that names the failed limit.
        failing_table->item(i, 6)->setForeground(VerdictTexts::color(Verdict::Kind::Fail));
    }
    failing_table->resizeColumnsToContents();
}

void LineView::reflashView()
{
    refresh_button->setText(gol::text(view_str::LINE_REFRESH_STR));
    hours_title->setText(gol::text(view_str::LINE_YIELD_TITLE_STR));
    failing_title->setText(gol::text(view_str::LINE_FAILING_TITLE_STR));
    QStringList hour_headers;
    for (const char *key : {view_str::LINE_COL_STATION_STR, view_str::LINE_COL_PRODUCT_STR,
                            view_str::LINE_COL_HOUR_STR, view_str::LINE_COL_TESTED_STR,
                            view_str::LINE_COL_FIRST_PASS_STR, view_str::LINE_COL_PASSED_STR,
                            view_str::LINE_COL_FAILED_STR, view_str::LINE_COL_FPY_STR,
                            view_str::LINE_COL_FINAL_YIELD_STR}) {
        hour_headers << gol::text(key);
    }
    hours_table->setHorizontalHeaderLabels(hour_headers);
    QStringList failing_headers;
    for (const char *key : {view_str::RES_COL_TIME_STR, view_str::LINE_COL_STATION_STR,
                            view_str::LINE_COL_PRODUCT_STR, view_str::LINE_COL_SERIAL_STR}) {
        failing_headers << gol::text(key);
    }
    // The MAC header is the same in every language.
    failing_headers << QStringLiteral("MAC") << gol::text(view_str::RES_COL_MODE_STR)
                    << gol::text(view_str::RES_COL_DETAIL_STR);
    failing_table->setHorizontalHeaderLabels(failing_headers);
    showStatus();
    // The chart is rebuilt from current because fillChart sets its title and y-axis title.
    fillChart();
}
