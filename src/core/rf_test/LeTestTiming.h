#pragma once

// Timing of LE direct-test-mode packets as a standard controller sends them.
// PHY values are those of LE Transmitter Test: 1 LE 1M, 2 LE 2M, 4 LE Coded S=2, any other
// value LE Coded S=8.
class LeTestTiming
{
public:
    // Air time in microseconds of one test packet with data_length payload bytes.
    static int airTimeMicros(int phy, int data_length);
    // Spacing of test packets: ceil((air_time + 249) / 625) x 625 microseconds.
    static int packetIntervalMicros(int air_time_us);
    // How long to wait, in whole milliseconds, for the LE Test End report of a transmission
    // of packet_count packets: the larger of five times their air time (at least 10 ms) and
    // the standard's transmit time with a margin.
    static int endReportWaitMs(int phy, int data_length, int packet_count);
};
