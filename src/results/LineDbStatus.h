#pragma once

#include <QMetaType>
#include <QString>

class LanguageControl;

// The line database as the window's status bar and the command line show it: whether the
// last attempt reached the server, how many records wait in the local queue, and why the last
// attempt failed.
struct LineDbStatus
{
    bool connected = false;
    int queued = 0;
    QString error; // one line, never the password; empty once the server was reached

    // "Line database: connected, 0 queued" or "Line database: not connected, 3 queued, last
    // error: ..." in the language's words.
    QString text(const LanguageControl &language) const;

    bool operator==(const LineDbStatus &other) const
    {
        return connected == other.connected && queued == other.queued && error == other.error;
    }
    bool operator!=(const LineDbStatus &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(LineDbStatus)
