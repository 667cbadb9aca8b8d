/*
 * Turns engine log entries into console text. testLines picks lines by kind. Commands give a timed
 * title and their parameter lines only when log_view is set. Results go through resultLines. Notes
 * give one timed line each, and Clear gives nothing. commLine prefixes the hex bytes with "->"
 * when sent or "<-" when received.
 */
#include "LogEntryText.h"

#include "CommandResult.h"
#include "fun/FunBase.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"

namespace {

// Any code other than the three named ones reads as the timeout text.
QString resultText(int code, const LanguageControl &language)
{
    switch (code) {
    case CMD_OK:
        return language.getStr(view_str::SUCCESS_W_STR);
    case CMD_SEND_FAIL:
        return language.getStr(view_str::SEND_FAIL_STR);
    case CMD_RPT_FAIL:
        return language.getStr(view_str::RPT_FAIL_STR);
    default:
        return language.getStr(view_str::TIMEOUT_NO_RPT_STR);
    }
}

// On success the entry's lines are kept, with the success text put first only when log_view is
// set; with log_view off and no lines, this yields nothing. On any other code the entry's lines
// are dropped. The title comes first only when log_view is off, the code is negative and a title
// exists; one failure line follows.
QStringList resultLines(const TestLogEntry &entry, const LanguageControl &language)
{
    QStringList extra;
    for (const LogLine &line : entry.lines) {
        extra << ">>> " + plainText(line, language);
    }
    if (entry.code == CMD_OK) {
        if (entry.log_view) {
            extra.prepend(">>> " + resultText(entry.code, language));
        }
        return extra;
    }
    QStringList lines;
    // With log_view set the title was already printed by the Command entry, so it is not repeated
    // here.
    if (!entry.log_view && entry.code < 0 && !entry.title.isEmpty()) {
        lines << entry.title;
    }
    lines << ">>> " + resultText(entry.code, language);
    return lines;
}

} // namespace

namespace LogEntryText {

QStringList testLines(const TestLogEntry &entry, const LanguageControl &language)
{
    QStringList lines;
    switch (entry.kind) {
    case TestLogEntry::Kind::Command:
        if (entry.log_view) {
            lines << QString("[%1] %2").arg(entry.time, entry.title);
            for (const LogLine &line : entry.lines) {
                lines << ">>> " + plainText(line, language);
            }
        }
        break;
    case TestLogEntry::Kind::Result:
        lines = resultLines(entry, language);
        break;
    case TestLogEntry::Kind::Note:
        for (const LogLine &line : entry.lines) {
            lines << QString("[%1] %2").arg(entry.time, plainText(line, language));
        }
        break;
    case TestLogEntry::Kind::Clear:
        break;
    }
    return lines;
}

QString commLine(const CommLogEntry &entry)
{
    switch (entry.kind) {
    case CommLogEntry::Kind::Sent:
        return QString("[%1]->: %2").arg(entry.time, FunBase::getHexStr(entry.bytes));
    case CommLogEntry::Kind::Received:
        return QString("[%1]<-: %2").arg(entry.time, FunBase::getHexStr(entry.bytes));
    case CommLogEntry::Kind::Clear:
        break;
    }
    return QString();
}

} // namespace LogEntryText
