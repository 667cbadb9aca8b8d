/*
 * Builds the sample records that the store, export and database tests share. btReceive fills a
 * whole Bluetooth receive record with a pass verdict. mixed copies it three times, changing only
 * what each kind of run differs in, so all four share station, device, paired MAC and parameters.
 * Record ids are left unset; the tests set them or let the store give them.
 */
#include "RecordSamples.h"

namespace RecordSamples {

ResultRecord btReceive(const QString &mac, int rx_count, const QDateTime &start)
{
    ResultRecord r;
    r.station = QStringLiteral("station-1");
    r.run.start_time = start;
    // The end time is five seconds after the start. mixed moves each later sample's start by
    // another 60 s, so start-time order is the vector's order.
    r.run.end_time = start.addSecs(5);
    r.run.device_path = QStringLiteral("/dev/hidraw3");
    r.run.device_version = QStringLiteral("1.2.3.4");
    r.run.mac = mac;
    r.run.paired_mac = QStringLiteral("11:22:33:44:55:66");
    r.run.family = RunResult::Family::Bluetooth;
    r.run.mode = 1;
    r.run.mode_name = QStringLiteral("bt-rx");
    r.run.channel = 19;
    r.run.frequency_mhz = 2440;
    r.run.parameters = {{QStringLiteral("BLUETOOTH_RX_CH"), 19},
                        {QStringLiteral("BLUETOOTH_RX_PHY"), 1}};
    r.run.rx_count = rx_count;
    r.run.rssi_dbm = -42;
    r.verdict.kind = Verdict::Kind::Pass;
    return r;
}

QVector<ResultRecord> mixed(const QDateTime &start)
{
    ResultRecord bt = btReceive(QStringLiteral("AA:BB:CC:00:00:01"), 1480, start);

    // Each variant starts as a copy of bt, so any field not changed below keeps bt's value.
    ResultRecord rf = bt;
    rf.run.start_time = start.addSecs(60);
    rf.run.end_time = start.addSecs(66);
    rf.run.mac = QStringLiteral("AA:BB:CC:00:00:02");
    rf.run.family = RunResult::Family::Rf24g;
    rf.run.mode = 3;
    rf.run.mode_name = QStringLiteral("24g-rx");
    // The 2.4G sample has no RSSI, so reset empties the optional copied from bt.
    rf.run.rssi_dbm.reset();
    rf.run.rx_count = 955;
    rf.run.rx_target = 1000;
    rf.run.rx_percent = 95.5;

    ResultRecord txr = bt;
    txr.run.start_time = start.addSecs(120);
    txr.run.mac = QStringLiteral("AA:BB:CC:00:00:03");
    txr.run.mode = 0;
    txr.run.mode_name = QStringLiteral("bt-tx");
    // A transmit run receives nothing, so the receive count and RSSI copied from bt are emptied.
    txr.run.rx_count.reset();
    txr.run.rssi_dbm.reset();
    txr.run.tx_packets = 1000;
    txr.run.tx_end_report = false;
    txr.verdict = {Verdict::Kind::Fail, QStringLiteral("LIMIT_TX_END_REPORT"),
                   QStringLiteral("no end report after 1000 packets")};

    ResultRecord failed = bt;
    failed.run.start_time = start.addSecs(180);
    failed.run.mac = QStringLiteral("AA:BB:CC:00:00:04");
    // The failed run produced no measurements, so its receive fields are emptied as well.
    failed.run.rx_count.reset();
    failed.run.rssi_dbm.reset();
    failed.run.outcome = RunResult::Outcome::Failed;
    failed.run.failed_step = QStringLiteral("LE Receiver Command");
    failed.run.reason = QStringLiteral("No reply, \"timeout\"\nafter 100 ms, 接收失败");
    // The verdict's detail repeats the run's reason. The failed limit OUTCOME marks a verdict
    // failed by the run itself rather than by a measured limit.
    failed.verdict = {Verdict::Kind::Fail, QStringLiteral("OUTCOME"), failed.run.reason};
    // The order matters because the tests index by position, with 1 the 2.4G run and 3 the failed
    // run. They also expect MAC endings 01 to 04 in this order.
    return {bt, rf, txr, failed};
}

} // namespace RecordSamples
