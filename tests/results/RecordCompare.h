/*
 * Gives the store and export tests one check that two result records agree in every stored field.
 * Each field has its own EXPECT_EQ, so a mismatch names that field and the remaining fields are
 * still reported. Records written by a test are compared with the same records read back from a
 * store, including after a migration.
 */
#pragma once

#include "ResultRecord.h"

#include <gtest/gtest.h>

// Every stored field of two records is equal (times to the millisecond, as stored).
inline void expectSameRecord(const ResultRecord &a, const ResultRecord &b)
{
    EXPECT_EQ(a.run.record_id, b.run.record_id);
    EXPECT_EQ(a.station, b.station);
    // Times are compared as milliseconds since the epoch, so only the instant counts. A time
    // written in UTC and read back in local time still agrees, while a lost millisecond fails.
    EXPECT_EQ(a.run.start_time.toMSecsSinceEpoch(), b.run.start_time.toMSecsSinceEpoch());
    EXPECT_EQ(a.run.end_time.toMSecsSinceEpoch(), b.run.end_time.toMSecsSinceEpoch());
    EXPECT_EQ(a.run.device_path, b.run.device_path);
    EXPECT_EQ(a.run.device_version, b.run.device_version);
    EXPECT_EQ(a.run.mac, b.run.mac);
    EXPECT_EQ(a.run.paired_mac, b.run.paired_mac);
    EXPECT_EQ(a.run.family, b.run.family);
    EXPECT_EQ(a.run.mode, b.run.mode);
    EXPECT_EQ(a.run.mode_name, b.run.mode_name);
    EXPECT_EQ(a.run.channel, b.run.channel);
    EXPECT_EQ(a.run.frequency_mhz, b.run.frequency_mhz);
    EXPECT_EQ(a.run.parameters, b.run.parameters);
    EXPECT_EQ(a.run.rx_count, b.run.rx_count);
    EXPECT_EQ(a.run.rssi_dbm, b.run.rssi_dbm);
    EXPECT_EQ(a.run.rx_target, b.run.rx_target);
    EXPECT_EQ(a.run.rx_percent, b.run.rx_percent);
    EXPECT_EQ(a.run.tx_packets, b.run.tx_packets);
    EXPECT_EQ(a.run.tx_end_report, b.run.tx_end_report);
    EXPECT_EQ(a.run.outcome, b.run.outcome);
    EXPECT_EQ(a.run.failed_step, b.run.failed_step);
    EXPECT_EQ(a.run.reason, b.run.reason);
    EXPECT_EQ(a.run.board_state, b.run.board_state);
    // The verdict is compared by its three stored parts rather than as one value.
    EXPECT_EQ(a.verdict.kind, b.verdict.kind);
    EXPECT_EQ(a.verdict.failed_limit, b.verdict.failed_limit);
    EXPECT_EQ(a.verdict.detail, b.verdict.detail);
    // The station context fields follow. Records migrated from a version 3 database read these
    // empty, which matches the samples that leave them at their defaults.
    EXPECT_EQ(a.operator_id, b.operator_id);
    EXPECT_EQ(a.product, b.product);
    EXPECT_EQ(a.work_order, b.work_order);
    EXPECT_EQ(a.serial, b.serial);
    EXPECT_EQ(a.profile, b.profile);
    EXPECT_EQ(a.limits_hash, b.limits_hash);
    EXPECT_EQ(a.tool_version, b.tool_version);
    EXPECT_EQ(a.retest, b.retest);
}
