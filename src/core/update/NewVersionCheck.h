#pragma once

#include <QString>

#include <optional>

// Proof that an unpacked new version runs: its program is started with --self-check in its
// own folder and must end within the time limit with exit code 0, printing exactly the line
// it was announced as ("VorlinUsbDeviceRFTool 0.0.010"). Runs on the calling thread and waits.
class NewVersionCheck
{
public:
    // The option the program answers.
    static QString option();
    // None when the program answered as expected; otherwise why not, for the user. A program
    // still running at the time limit is ended: it is the check's own child.
    static std::optional<QString> problem(const QString &program, const QString &expected_line,
                                          int timeout_ms);
};
