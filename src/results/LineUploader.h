#pragma once

#include "LineDbConfig.h"
#include "LineDbStatus.h"

#include <QDeadlineTimer>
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
// (a call, or the retry timer) sends them. Every flush ends with flushed(), which tells how
// the line database stands.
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

    // Flushes now and then every retry_ms while the uploader lives.
    void start(int retry_ms);
    // Sends every queued record; returns how many went to the server now.
    int flush();
    // Sends queued records until time_limit_ms have passed; what is left stays queued.
    int flushWithin(int time_limit_ms);

signals:
    void flushed(int sent, const LineDbStatus &status);

private:
    int send(const QDeadlineTimer &deadline);
    bool resend(const ResultRecord &record);
    void failed(const QString &error);

    QString store_path;
    LineDbConfig config;
    std::unique_ptr<ResultStore> store;
    std::unique_ptr<LineDatabase> line;
    QTimer *retry = nullptr;
    LineDbStatus status;
};
