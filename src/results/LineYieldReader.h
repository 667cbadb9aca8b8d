#pragma once

#include "LineDbConfig.h"
#include "LineYield.h"

#include <QObject>
#include <QString>

// Reads the line view's figures (LineYield) from the line database over a connection of its
// own, read only, so that a slow or unreachable server holds only the thread it lives on:
// create it, moveToThread a thread of its own, and call read() through queued calls; it is
// destroyed on that thread (deleteLater at the thread's end).
class LineYieldReader : public QObject
{
    Q_OBJECT

public:
    // The figures of the last hours; the failing boards, at most kFailingBoards of them.
    static constexpr int kHours = 24;
    static constexpr int kFailingBoards = 50;

    explicit LineYieldReader(const LineDbConfig &config, QObject *parent = nullptr);
    ~LineYieldReader() override;

    // Reads the figures (connecting first, or again after a lost connection); done() with
    // them or with the reason they could not be read.
    void read();

signals:
    void done(const LineYield &yield);

private:
    bool ensureOpen(QString &error);
    bool readHours(LineYield &yield);
    bool readFailing(LineYield &yield);

    LineDbConfig config;
    QString connection;
};
