#pragma once

#include "fun/ByteList.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <cstdint>

// The log entries a run reports, as data: the view decides how they look (the GUI turns
// them into coloured HTML, a console prints the plain text).

class LanguageControl;

// A piece of text with the colour the log gives it (0xRRGGBB), or none (plain). text_key, when
// set, names a text of the language tables (view_str) that the view puts before text in its
// current language.
struct LogSpan
{
    static constexpr std::int32_t PLAIN = -1;

    QString text;
    std::int32_t rgb = PLAIN;
    const char *text_key = nullptr;
};
// One line of a log entry: spans written one after the other.
using LogLine = QVector<LogSpan>;

// The text of a span or a line in language's current language, without colours.
QString plainText(const LogSpan &span, const LanguageControl &language);
QString plainText(const LogLine &line, const LanguageControl &language);

// An entry of the test log.
struct TestLogEntry
{
    enum class Kind
    {
        // A command went out (or a wait step began): title and parameter lines.
        Command,
        // The outcome of an exchange: code (CommandResult.h), result lines, command name.
        Result,
        // A line of the run's own (e.g. the run was stopped by the user).
        Note,
        // The pane is emptied (a board was lost in auto-open mode).
        Clear,
    };

    Kind kind = Kind::Command;
    // Local time of the entry, as FunBase::getNowTimeStr writes it (Command and Note).
    QString time;
    // Command: "[Reset Command]"; Result: the command name put before a failure when the
    // command lines are hidden ("Reset Command").
    QString title;
    // Command: parameter lines; Result: the result lines (e.g. "Rx Count: 12"); Note: the line.
    QVector<LogLine> lines;
    int code = 0;
    // The pane is emptied first (the first command of a test).
    bool clear = false;
    // Show flag: false hides command titles and success lines (only-read-information mode).
    // A hidden Command with clear set still empties the pane.
    bool log_view = true;
};

// An entry of the communication log.
struct CommLogEntry
{
    enum class Kind
    {
        Sent,
        Received,
        Clear,
    };

    Kind kind = Kind::Sent;
    QString time; // the same time as the command's test-log entry for Sent
    // The same moment as microseconds since 1970-01-01 UTC (negative before), for captures.
    qint64 time_us = 0;
    ByteList bytes;
    // Sent: the pane is emptied first (the first command of a test).
    bool clear = false;
};

Q_DECLARE_METATYPE(TestLogEntry)
Q_DECLARE_METATYPE(CommLogEntry)
