#pragma once

#include "EngineLog.h"

#include <QStringList>

class LanguageControl;

// The console form of the engine's log entries: the lines the GUI's panes would show, as
// plain text. A pane-clearing entry gives no line.
namespace LogEntryText {

// "[time] [Title]", ">>> parameter", ">>> Success!", ">>> Rx Count: 950", ...
QStringList testLines(const TestLogEntry &entry, const LanguageControl &language);
// "[time]->: 0A 30 01 03 0C 00" or "[time]<-: 0A 30 04 0E 04 01 03 0C 00"; empty for Clear.
QString commLine(const CommLogEntry &entry);

} // namespace LogEntryText
