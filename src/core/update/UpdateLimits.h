#pragma once

#include <QtGlobal>

// Every time and size limit of the update transfers, in one place. The product
// uses the defaults; tests shorten the times so a stalled server fails quickly.
struct UpdateLimits
{
    // Connecting to the update server may take this long.
    long connect_timeout_ms = 5000;
    // A transfer slower than low_speed_bytes per second for low_speed_time_s
    // seconds has stalled and fails (libcurl's low-speed check, whole seconds).
    long low_speed_bytes = 1;
    long low_speed_time_s = 15;
    // A whole transfer may take this long; 0 sets no limit. For a query the window waits for.
    long total_timeout_ms = 0;
    // A package download whose average rate over the last slow_window_ms stays
    // below min_average_bytes_per_s ends. 4 KiB/s: the slowest links still in
    // use (GPRS, a congested 2G cell) deliver more, while a server trickling
    // below it would need over two hours for a 30 MB package, far longer than
    // anyone waits in front of the progress bar.
    qint64 min_average_bytes_per_s = 4096;
    qint64 slow_window_ms = 30000;
    // A version file or a signature larger than this is not one.
    qint64 max_version_file_bytes = 1 << 20;
    qint64 max_signature_bytes = 16 << 10;
    // Largest package accepted; enforced while the body arrives, since the
    // server's content-length is only a claim.
    qint64 max_package_bytes = qint64(1) << 30;
    // The new program's self-check must answer within this time; a program that needs
    // longer only to start cannot be used.
    int self_check_timeout_ms = 30000;
};
