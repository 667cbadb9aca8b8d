#pragma once

#include "AsyncResultStore.h"
#include "LocalOffsets.h"
#include "RecordFilter.h"
#include "ResultRecord.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QVector>

// The stored records a filter lets through, as table rows fetched a page at a time as the view
// scrolls to them (canFetchMore/fetchMore), read on the store's thread; the order is the
// database's (sort() asks it again). GUI thread only; the store must outlive the model.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        COL_TIME,
        COL_MAC,
        COL_BOARD_FLAG, // the board's verdicts disagree (one row per board)
        COL_MODE,
        COL_FREQ,
        COL_VALUE,
        COL_VERDICT,
        COL_DETAIL,
        COL_COUNT
    };
    static constexpr int kPageRows = 200;

    explicit RecordTableModel(AsyncResultStore &store, QObject *parent = nullptr);

    // Asks for the filter's first page (in the filter's order); loaded() once it is shown.
    void setFilter(const RecordFilter &filter);
    const RecordFilter &filter() const { return current; }
    // How many records the filter lets through, fetched or not; -1 while not known. The rows
    // are not counted by the database for the table: the total is known once every row is
    // fetched, or once told (setTotal) by what counted them, such as the chart of the filter.
    int total() const { return total_records; }
    void setTotal(int total);
    const ResultRecord &record(int row) const { return rows[row]; }
    // With one record per board: whether the row's board has both passed and failed.
    bool verdictsDisagree(int row) const;
    // A record stored since the rows were asked for: put in its place when the rows are in
    // start-time order, else the rows are asked for again. Left out when the filter does not
    // let it through, or when a page on its way already holds it.
    void addRecord(const ResultRecord &record);
    // The texts in the current language.
    void retranslate();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void loaded();

private:
    // Asks for the first page of the filter, which lets the same records through as before
    // when only the order changed.
    void ask(const RecordFilter &filter);
    void showPage(int query, const AsyncResultStore::Page &page);
    QString cellText(const ResultRecord &record, int column) const;

    AsyncResultStore &store;
    RecordFilter current;
    QVector<ResultRecord> rows;
    QSet<QString> disagreeing;
    int total_records = -1;
    bool at_end = false; // every row of the filter is fetched
    int first_query = 0; // the first page asked for, until it came
    int more_query = 0;  // the next page asked for, until it came
    mutable LocalOffsets offsets;
};
