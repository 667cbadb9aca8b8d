#pragma once

#include "LineDbConfig.h"

#include <QObject>
#include <QString>

#include <memory>

class LineDatabase;
class QTimer;
class ResultStore;
struct ResultRecord;

// Sends the records queued in a local results database to the line database and takes each
// off the queue once the server has it; a record that the server already holds is not stored
// twice there. While the server cannot be reached the records stay queued, and the next flush
// (a call, or the retry timer) sends them.
//
// Both connections are made on the thread the uploader lives on, at its first flush: create it,
// moveToThread a worker thread, and start/flush through queued calls; destroy it on that thread
// (deleteLater) as well.
class LineUploader : public QObject
{
    Q_OBJECT

public:
    LineUploader(const QString &store_path, const LineDbConfig &config, QObject *parent = nullptr);
    ~LineUploader() override;

public slots:
    // Flushes now and then every retry_ms while the uploader lives.
    void start(int retry_ms);
    // Sends every queued record; returns how many went to the server now.
    int flush();

signals:
    void flushed(int sent, int still_queued);

private:
    bool resend(const ResultRecord &record);

    QString store_path;
    LineDbConfig config;
    std::unique_ptr<ResultStore> store;
    std::unique_ptr<LineDatabase> line;
    QTimer *retry = nullptr;
};
