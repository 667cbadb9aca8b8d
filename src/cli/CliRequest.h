#pragma once

#include "RecordQuery.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Exit status of the command-line runner.
enum CliExitCode
{
    CLI_EXIT_COMPLETED = 0,    // every run completed, no verdict fail
    CLI_EXIT_RUN_FAILED = 1,   // a run failed or was stopped, or a record was not stored
    CLI_EXIT_USAGE = 2,        // bad command line, settings file, or no board to test
    CLI_EXIT_VERDICT_FAIL = 3, // every run completed, at least one verdict fail
};

// What the command line asks for, parsed but not yet applied to the settings store.
struct CliRequest
{
    // Board choice. Unset ids and filter keep the settings' values (defaults or --config).
    std::optional<int> vid;
    std::optional<int> pid;
    std::optional<QString> filter;
    QStringList devices; // --device, in the order given
    bool all = false;

    // The test: a settings file (or a product profile, which also holds the limits), single
    // settings, then the named options on top.
    QString config_file;
    QString profile;
    std::vector<std::pair<QString, QString>> set_values;
    QString mode; // "bt-tx" ... "24g-rx"; empty: as the settings say
    std::optional<int> channel;
    QString channels; // --channels: a sweep over these channels; empty: none
    std::optional<int> count;
    std::optional<int> duration_s;
    std::optional<int> target;
    int repeat = 1;

    bool json = false;
    // Results: the limits file that judges each run, the database every record is appended to
    // (none: nothing is stored), and the export of this invocation's records ("csv", "json").
    QString limits_file;
    QString results_file;
    QString export_format;
    // The line database file; empty: the one beside the settings file, when there is one.
    QString line_db_file;
    bool verbose = false;
    // The station context over the station file beside the settings file; unset parts keep
    // the file's.
    std::optional<QString> operator_id;
    std::optional<QString> station;
    std::optional<QString> product;
    std::optional<QString> work_order;
    std::optional<QString> serial;
    // --query: read the results database instead of testing; --summary prints the yield per
    // product, station and day (per_hour: hour) instead of the records.
    bool query = false;
    // --line: query the line database (--line-db, else the one beside the settings file).
    bool query_line = false;
    RecordQuery::Filter query_filter;
    bool summary = false;
    bool per_hour = false;
    // Install the udev rule for the ids instead of testing (--grant-access).
    bool grant_access = false;

    // Simulated boards instead of the HID devices.
    bool demo = false;
    int demo_boards = 1;
    // Test knobs, only with --demo.
    std::vector<int> demo_faulty;     // 1-based numbers of boards that answer no test command
    std::vector<int> demo_unplug;     // boards unplugged half a second after the start
    std::vector<int> demo_denied;     // boards the system refuses this user (no access rule)
    int demo_latency_ms = 0;          // delay of every report of every board
    std::optional<int> demo_rx_count; // fixed received count of receive tests
};
