/*
 * Builds the runner's option set and help text once, then turns one argument list into a
 * CliRequest or a one-line error. parse() clears the previous request and error, lets
 * QCommandLineParser check the syntax, answers --help and --version before any value check,
 * refuses positional words, and hands over to readValues. readValues checks the options in a fixed
 * order: ids, board choice, settings, mode, numeric ranges, output, demo options, station fields,
 * query filters, and --grant-access last. Every check reports through fail(), and each caller
 * returns at once, so the first broken rule is the one errorText() shows.
 */
#include "CliCommandLine.h"

#include "CliModes.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Shown by --help above the option list; the constructor hands it over as UTF-8.
const char DESCRIPTION[] =
    "Runs the RF tests of the desktop tool without a window, on one board or on several at "
    "once.\n"
    "\n"
    "The test comes from the settings (defaults, then --config, then --set), with the named "
    "options applied last. Modes: bt-tx, bt-rx, bt-carrier, 24g-carrier, 24g-hop, 24g-tx, "
    "24g-rx.\n"
    "24g-rx counts for --duration seconds (default RF_24G_RX_WAIT), then reads the count. "
    "bt-rx, the carriers, 24g-hop and transmit tests with a packet count of 0 run until "
    "--duration has passed (bt-rx then reads the count) or until Ctrl+C.\n"
    "\n"
    "Test-log lines are printed as they happen (with --json on standard error, so that "
    "standard output holds only the JSON).\n"
    "Every run's record is judged and committed to the results database as the run ends; "
    "with a line database (the window's VorlinUsbDeviceRFTool.linedb beside the settings "
    "file, or --line-db) it is sent there too, and what cannot be sent stays queued for a "
    "later run or the window. The line database's state is written to standard error.\n"
    "Ctrl+C, SIGTERM, SIGHUP and a closed standard output stop every run as the Stop button "
    "does and leave the boards idle; the records say \"stopped\".\n"
    "\n"
    "Exit status: 0 every run completed and no verdict is fail, 1 a run failed or was stopped "
    "(or a record was not stored), 2 bad command line, settings file or no board to test, 3 "
    "every run completed and at least one verdict is fail.";

// A single-name option that takes a value; value_name is the placeholder --help prints, as in
// "--vid <hex>".
QCommandLineOption valueOption(const QString &name, const QString &description,
                               const QString &value_name)
{
    return QCommandLineOption(QStringList{name}, description, value_name);
}

} // namespace

// The names registered here are the ones the readers below look up; a name QCommandLineParser does
// not know is never set, so a misspelling on either side would silently drop that option.
CliCommandLine::CliCommandLine()
{
    parser_.setApplicationDescription(QString::fromUtf8(DESCRIPTION));
    // A single dash followed by a word is read as a long option, so "-vid 10" equals "--vid 10"
    // instead of a bundle of one-letter switches.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addHelpOption();
    // Not addVersionOption(): its -v is the verbose switch here.
    parser_.addOption(QCommandLineOption(QStringList{"version"}, "Show the version."));
    parser_.addOptions({
        valueOption("vid", "USB vendor id to search for, hexadecimal (default: USB_VID).", "hex"),
        valueOption("pid", "USB product id to search for, hexadecimal (default: USB_PID).", "hex"),
        valueOption("filter", "Text a device path must contain (default: USB_FILTER).", "text"),
        valueOption("device", "Test the device with this path; repeat for several boards.", "path"),
        QCommandLineOption(QStringList{"all"}, "Test every matching board at once."),
        valueOption("config",
                    "Settings file to take the test from (key=value lines). A line that cannot "
                    "be read, an unknown key or a value outside its setting's range is an error.",
                    "file"),
        valueOption("set",
                    "Override one setting of the settings file, within its range; repeatable.",
                    "KEY=VALUE"),
        valueOption("mode", "Test mode (see above).", "mode"),
        valueOption("channel",
                    "Channel index of the mode: Bluetooth 0..39 (2402 + 2 x index MHz), 2.4G "
                    "0..78 (2402 + index MHz).",
                    "index"),
        valueOption("channels",
                    "Run the test once on each of these channels, in order, with one result "
                    "each: indices or frequencies in MHz, lists and ranges, e.g. 0-39, "
                    "0,12,39 or 2402-2480. A test without an end stays --duration seconds "
                    "(default 1) on each channel.",
                    "list"),
        valueOption("count", "Packet count of bt-tx or 24g-tx, 0..65535; 0 sends until stopped.",
                    "packets"),
        valueOption("duration",
                    "Seconds a receive, carrier, hop or endless transmit test runs before it is "
                    "stopped, 1..86400.",
                    "seconds"),
        valueOption("target", "Target packet count of 24g-rx, 1..100000.", "packets"),
        valueOption("repeat", "Run the test this many times on each board (default 1).", "n"),
        QCommandLineOption(QStringList{"json"},
                           "Print the results as JSON: an array with one object per board, "
                           "its runs as records of the record schema (schema_version)."),
        valueOption("limits",
                    "Limits file (the window's limits format, LIMIT_...=value) that judges each "
                    "run: the verdict goes into the output. A file that is not exactly limits "
                    "is an error.",
                    "file"),
        valueOption("results",
                    "SQLite results database to append every record to (created when missing). "
                    "Without it the records go to the window's results database in the per-user "
                    "data folder.",
                    "file"),
        valueOption("line-db",
                    "Line database file to send the records to (the window's .linedb format) "
                    "instead of the one beside the settings file.",
                    "file"),
        valueOption("export",
                    "Print this invocation's records as csv or json (the record schema, as the "
                    "window exports) on standard output, each as it is stored, instead of the "
                    "summary (the log then goes to standard error).",
                    "format"),
        QCommandLineOption(QStringList{"v", "verbose"}, "Also print the communication log."),
        valueOption("operator",
                    "Operator of the station, written into every record (default: "
                    "STATION_OPERATOR of the station file VorlinUsbDeviceRFTool.station beside "
                    "the settings file). ",
                    "id"),
        valueOption("station",
                    "Station name written into every record (default: STATION_NAME of the "
                    "station file, else the host name). With --query: only this station's "
                    "records.",
                    "name"),
        valueOption("product",
                    "Product written into every record (default: STATION_PRODUCT). With "
                    "--query: only this product's records.",
                    "name"),
        valueOption("work-order",
                    "Work order written into every record (default: STATION_WORK_ORDER).", "id"),
        valueOption("serial",
                    "Serial number of the board under test, written into its records; one "
                    "board only. With --query: only this board's records.",
                    "text"),
        QCommandLineOption(QStringList{"query"},
                           "Read the results database (the window's, or --results) instead of "
                           "testing: its records as a table, or with --export csv|json in the "
                           "record schema, oldest first. Filters: --from, --to, --mac, "
                           "--serial, --verdict, --station, --product, --profile."),
        QCommandLineOption(QStringList{"line"},
                           "With --query: read the line database (the file of --line-db, else "
                           "VorlinUsbDeviceRFTool.linedb beside the settings file) instead of "
                           "the local results database: the records of every station."),
        valueOption("from", "With --query: records started at or after this ISO 8601 time.",
                    "time"),
        valueOption("to", "With --query: records started before this ISO 8601 time.", "time"),
        valueOption("mac", "With --query: only this board's records (any case).", "mac"),
        valueOption("verdict",
                    "With --query: only records of this verdict (pass, fail, "
                    "no-limits).",
                    "verdict"),
        valueOption("profile",
                    "Test with this product profile: the file NAME.profile in the folder "
                    "VorlinUsbDeviceRFTool.profiles beside the settings file gives the settings "
                    "and the limits (instead of --config and --limits), and every record "
                    "carries its name. With --query: only records tested with this profile.",
                    "name"),
        QCommandLineOption(QStringList{"summary"},
                           "With --query: print per product, station and day the boards "
                           "tested, passed and failed (by their latest records), the first-pass "
                           "yield and the final yield, instead of the records."),
        QCommandLineOption(QStringList{"per-hour"}, "With --summary: per hour instead of day."),
        QCommandLineOption(QStringList{"grant-access"},
                           "Give users access to the boards with the ids of --vid and --pid "
                           "(default USB_VID, USB_PID): installs their udev rule as root through "
                           "pkexec, or prints the sudo command where polkit is absent, then "
                           "tries to open them. Runs no test."),
        QCommandLineOption(QStringList{"demo"}, "Test simulated boards instead of USB devices."),
        valueOption("demo-boards", "Number of simulated boards, 1..64 (default 1).", "n"),
        valueOption("demo-faulty",
                    "For testing: simulated board number n (from 1) answers no test command; "
                    "repeatable.",
                    "n"),
        valueOption("demo-unplug",
                    "For testing: simulated board number n is unplugged half a second after "
                    "the start; repeatable.",
                    "n"),
        valueOption("demo-denied",
                    "For testing: the system refuses simulated board number n to this user, as "
                    "without an access rule; repeatable.",
                    "n"),
        valueOption("demo-latency",
                    "For testing: every simulated board answers each command this late.", "ms"),
        valueOption("demo-rx-count",
                    "For testing: simulated receive tests count exactly this many packets.",
                    "packets"),
    });
}

// The description above the option list, then each option with its value placeholder, as Qt lays
// them out.
QString CliCommandLine::helpText() const
{
    return parser_.helpText();
}

// Resetting first keeps a second parse() from inheriting values or an error from the first.
CliCommandLine::Outcome CliCommandLine::parse(const QStringList &arguments)
{
    request_ = CliRequest();
    error_.clear();
    // Syntax errors from Qt end the parse here: an unknown option, or a value option given without
    // its value.
    if (!parser_.parse(arguments)) {
        error_ = parser_.errorText();
        return Outcome::Error;
    }
    // Help and version win over every value check, so "--help --count 99999" prints the help
    // rather than a range error.
    if (parser_.isSet("help")) {
        return Outcome::ShowHelp;
    }
    if (parser_.isSet("version")) {
        return Outcome::ShowVersion;
    }
    // Only the first stray word is named; the rest of the command line is not checked further.
    if (!parser_.positionalArguments().isEmpty()) {
        error_ = QString("Unexpected argument '%1'.").arg(parser_.positionalArguments().first());
        return Outcome::Error;
    }
    return readValues() ? Outcome::Run : Outcome::Error;
}

// Returning false lets callers write "return fail(...)", which ends the parse on the first failed
// rule.
bool CliCommandLine::fail(const QString &text)
{
    error_ = text;
    return false;
}

// An absent option succeeds and leaves value empty, which lets callers tell "not given" from a
// given value. A given value must be a decimal whole number within min..max inclusive. For
// example, "--count 70000" against 0..65535 fails with "--count wants a whole number from 0 to
// 65535, not '70000'".
bool CliCommandLine::readInt(const QString &name, int min, int max, std::optional<int> &value)
{
    if (!parser_.isSet(name)) {
        return true;
    }
    bool ok = false;
    const int number = parser_.value(name).toInt(&ok);
    if (!ok || number < min || number > max) {
        return fail(QString("--%1 wants a whole number from %2 to %3, not '%4'.")
                        .arg(name)
                        .arg(min)
                        .arg(max)
                        .arg(parser_.value(name)));
    }
    value = number;
    return true;
}

// An absent option succeeds and leaves value empty. One "0x" or "0X" prefix is stripped, then 1 to
// 4 hexadecimal digits must remain. For example, "0x10" becomes "10", which gives 16, and "0x"
// alone leaves nothing and is refused.
bool CliCommandLine::readHexId(const QString &name, std::optional<int> &value)
{
    if (!parser_.isSet(name)) {
        return true;
    }
    QString text = parser_.value(name);
    if (text.startsWith("0x", Qt::CaseInsensitive)) {
        text = text.mid(2);
    }
    bool ok = false;
    const int id = text.toInt(&ok, 16);
    // toInt accepts a leading sign, so "-1" or "+1" would otherwise pass the length check. The
    // limit of four digits keeps an id within 0 to 0xFFFF.
    if (!ok || text.isEmpty() || text.size() > 4 || text.startsWith('+') || text.startsWith('-')) {
        return fail(QString("--%1 wants 1 to 4 hexadecimal digits, not '%2'.")
                        .arg(name, parser_.value(name)));
    }
    value = id;
    return true;
}

// Each repeat of the option is checked against request_.demo_boards, so readValues must set that
// field first. Duplicates are kept: giving "--demo-faulty 2" twice appends 2 twice.
bool CliCommandLine::readBoardNumbers(const QString &name, std::vector<int> &numbers)
{
    for (const QString &text : parser_.values(name)) {
        bool ok = false;
        const int board = text.toInt(&ok);
        // For example, with --demo-boards 3, board "4" or "0" fails, while "3" is accepted.
        if (!ok || board < 1 || board > request_.demo_boards) {
            return fail(QString("--%1 wants a board number from 1 to %2, not '%3'.")
                            .arg(name)
                            .arg(request_.demo_boards)
                            .arg(text));
        }
        numbers.push_back(board);
    }
    return true;
}

bool CliCommandLine::readValues()
{
    CliRequest &r = request_;
    // Both ids stay empty when not given, and the error message names whichever option failed.
    if (!readHexId("vid", r.vid) || !readHexId("pid", r.pid)) {
        return false;
    }
    // An absent --filter leaves the request's own default in place instead of an empty text.
    if (parser_.isSet("filter")) {
        r.filter = parser_.value("filter");
    }
    // Device paths keep the order and repeats in which they were given.
    r.devices = parser_.values("device");
    r.all = parser_.isSet("all");
    if (r.all && !r.devices.isEmpty()) {
        return fail("--all and --device exclude each other.");
    }
    // value() of an absent option is an empty string. The channel list is stored as raw text here
    // and is not parsed in this file.
    r.config_file = parser_.value("config");
    r.channels = parser_.value("channels");
    // Each --set must have a key before its first '='. An index of -1 means no '=' at all, and 0
    // means an empty key. The rest is the value, so "A=b=c" gives key "A" and value "b=c", and
    // "A=" gives an empty value. Assignments keep their command-line order.
    for (const QString &assignment : parser_.values("set")) {
        const int equals = assignment.indexOf('=');
        if (equals <= 0) {
            return fail(QString("--set wants KEY=VALUE, not '%1'.").arg(assignment));
        }
        r.set_values.emplace_back(assignment.left(equals), assignment.mid(equals + 1));
    }
    if (parser_.isSet("mode")) {
        r.mode = parser_.value("mode");
        // Only names in the CliModes table are accepted, and the error lists all of them.
        if (!CliModes::find(r.mode)) {
            return fail(QString("Unknown --mode '%1'; one of %2.")
                            .arg(r.mode, CliModes::names().join(", ")));
        }
    }
    // These three are read into locals first because demo_knob below needs to know whether they
    // were given at all. Their defaults are applied only afterwards.
    std::optional<int> repeat;
    std::optional<int> demo_boards;
    std::optional<int> latency;
    // The channel bound of 78 belongs to the wider 2.4G family; CliMode::max_channel (39 for the
    // Bluetooth modes) is not applied here. The || chain stops at the first option that fails, so
    // only that option is reported.
    if (!readInt("channel", 0, 78, r.channel) || !readInt("count", 0, 65535, r.count) ||
        !readInt("duration", 1, 86400, r.duration_s) || !readInt("target", 1, 100000, r.target) ||
        !readInt("repeat", 1, 1000000, repeat) || !readInt("demo-boards", 1, 64, demo_boards) ||
        !readInt("demo-latency", 0, 10000, latency) ||
        !readInt("demo-rx-count", 0, 65535, r.demo_rx_count)) {
        return false;
    }
    r.repeat = repeat.value_or(1);
    r.json = parser_.isSet("json");
    r.limits_file = parser_.value("limits");
    r.results_file = parser_.value("results");
    r.export_format = parser_.value("export");
    r.line_db_file = parser_.value("line-db");
    // isSet is used instead of the value's emptiness, so a deliberately empty "--export ''" is
    // refused too.
    if (parser_.isSet("export") && r.export_format != "csv" && r.export_format != "json") {
        return fail(QString("--export wants csv or json, not '%1'.").arg(r.export_format));
    }
    // export_format is non-empty only when --export passed the check above, so this tests whether
    // both options were given.
    if (r.json && !r.export_format.isEmpty()) {
        return fail("--json and --export exclude each other.");
    }
    r.verbose = parser_.isSet("verbose");
    r.demo = parser_.isSet("demo");
    // Set before readBoardNumbers, which checks the board numbers against it.
    r.demo_boards = demo_boards.value_or(1);
    r.demo_latency_ms = latency.value_or(0);
    if (!readBoardNumbers("demo-faulty", r.demo_faulty) ||
        !readBoardNumbers("demo-unplug", r.demo_unplug) ||
        !readBoardNumbers("demo-denied", r.demo_denied)) {
        return false;
    }
    // An optional counts as given whenever it holds a value, so "--demo-latency 0" or
    // "--demo-rx-count 0" still requires --demo.
    const bool demo_knob = demo_boards || latency || r.demo_rx_count || !r.demo_faulty.empty() ||
                           !r.demo_unplug.empty() || !r.demo_denied.empty();
    if (demo_knob && !r.demo) {
        return fail("The --demo-... options need --demo.");
    }
    // readQuery builds its filter from the serial, station and product that readStation stores,
    // and from export_format, so this order is required.
    if (!readStation() || !readQuery()) {
        return false;
    }
    r.grant_access = parser_.isSet("grant-access");
    if (r.grant_access && r.demo) {
        return fail("--grant-access is for real boards; it excludes --demo.");
    }
    return true;
}

// Only options actually given are stored; each value is trimmed, and a value that trims to nothing
// stays set as an empty string instead of becoming absent.
bool CliCommandLine::readStation()
{
    const auto take = [this](const char *name, std::optional<QString> &value) {
        if (parser_.isSet(name)) {
            value = parser_.value(name).trimmed();
        }
    };
    CliRequest &r = request_;
    take("operator", r.operator_id);
    take("station", r.station);
    take("product", r.product);
    take("work-order", r.work_order);
    take("serial", r.serial);
    for (const std::optional<QString> *value :
         {&r.operator_id, &r.station, &r.product, &r.work_order, &r.serial}) {
        // The check runs after trimming, so whitespace control characters at either end are
        // already gone. For example, "ST1\t" passes while "ST\t1" is refused.
        if (*value && value->value().contains(QRegularExpression("[\\x00-\\x1f\\x7f]"))) {
            return fail("--operator, --station, --product, --work-order and --serial take no "
                        "control characters.");
        }
    }
    return true;
}

// An absent option succeeds and leaves time untouched. Qt::ISODateWithMs accepts an optional
// offset and fractional seconds; a time without an offset is read as local time.
bool CliCommandLine::readTime(const QString &name, QDateTime &time)
{
    if (!parser_.isSet(name)) {
        return true;
    }
    time = QDateTime::fromString(parser_.value(name), Qt::ISODateWithMs);
    if (!time.isValid()) {
        return fail(QString("--%1 wants an ISO 8601 time such as 2026-03-02T17:30 or "
                            "2026-03-02T17:30:00+08:00, not '%2'.")
                        .arg(name, parser_.value(name)));
    }
    return true;
}

// Two branches. Without --query, --profile selects the test setup, and options that only filter a
// query are refused. With --query, options that only shape a test are refused, and the filter
// options fill query_filter.
bool CliCommandLine::readQuery()
{
    CliRequest &r = request_;
    r.query = parser_.isSet("query");
    r.summary = parser_.isSet("summary");
    r.per_hour = parser_.isSet("per-hour");
    if (!r.query) {
        // Only the test branch stores r.profile; in a query, --profile is used as a filter
        // instead.
        r.profile = parser_.value("profile").trimmed();
        if (parser_.isSet("profile") && (parser_.isSet("config") || parser_.isSet("limits"))) {
            return fail("--profile gives the settings and the limits; it excludes --config and "
                        "--limits.");
        }
        // --summary is among these options, so "--per-hour" without --query fails on the next line
        // with the --summary message.
        for (const char *name : {"from", "to", "mac", "verdict", "summary", "line"}) {
            if (parser_.isSet(name)) {
                return fail(QString("--%1 needs --query.").arg(name));
            }
        }
        // True when --per-hour is absent; otherwise fail() gives false along with its message.
        return !r.per_hour || fail("--per-hour needs --summary.");
    }
    if (r.per_hour && !r.summary) {
        return fail("--per-hour needs --summary.");
    }
    if (r.summary && !r.export_format.isEmpty()) {
        return fail("--summary and --export exclude each other.");
    }
    // --station, --product, --serial, --profile, --results and --export are left out of this list
    // because they act as filters or set the output in a query.
    for (const char *name :
         {"json", "demo", "grant-access", "all", "device", "repeat", "operator", "work-order"}) {
        if (parser_.isSet(name)) {
            return fail(QString("--query runs no test; it excludes --%1.").arg(name));
        }
    }
    r.query_line = parser_.isSet("line");
    if (r.query_line && parser_.isSet("results")) {
        return fail("--line and --results exclude each other.");
    }
    RecordQuery::Filter &f = r.query_filter;
    if (!readTime("from", f.from) || !readTime("to", f.to)) {
        return false;
    }
    // The name is mapped through Verdict::kindFromName; a name it does not recognise is an error
    // naming the value given.
    if (parser_.isSet("verdict")) {
        const auto kind = Verdict::kindFromName(parser_.value("verdict"));
        if (!kind) {
            return fail(QString("--verdict wants pass, fail or no-limits, not '%1'.")
                            .arg(parser_.value("verdict")));
        }
        f.verdict = kind;
    }
    f.mac = parser_.value("mac").trimmed();
    f.profile = parser_.value("profile").trimmed();
    // An absent --serial, --station or --product gives an empty string in the filter.
    f.serial = r.serial.value_or(QString());
    f.station = r.station.value_or(QString());
    f.product = r.product.value_or(QString());
    return true;
}
