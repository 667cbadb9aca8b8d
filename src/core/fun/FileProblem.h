#pragma once

#include <QString>

class LanguageControl;

// Why a file, or one line of it, cannot be used: where, and a text key of the language tables
// with what it refers to. Files the tool reads report problems this way, so the window and the
// command line say the same in their languages.
struct FileProblem
{
    QString path;
    // 1-based line of the file; 0 when the problem concerns the whole file.
    int line = 0;
    // Text key of the reason; null when there is no problem.
    const char *reason_key = nullptr;
    // What the reason refers to (the system's message, a key, a value); may be empty.
    QString detail;

    explicit operator bool() const { return reason_key != nullptr; }

    // "<path>, line <n>: <reason> <detail>" in the language's current model.
    QString text(const LanguageControl &language) const;
};
