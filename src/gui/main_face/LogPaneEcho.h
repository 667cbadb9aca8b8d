#pragma once

#include <QObject>
#include <QString>

#include <cstdio>
#include <functional>

class QPlainTextEdit;

// Every text a log pane receives, as plain lines: to standard error for the window's -v (as
// the command line prints its log), or to any other sink such as the session's log file. Text
// a pane drops later (its block limit, a clear) has already been passed on. Ends with the
// object or the pane.
class LogPaneEcho final : public QObject
{
public:
    // Called with the text of each entry added to the pane, its lines joined by '\n'.
    using Sink = std::function<void(const QString &text)>;

    explicit LogPaneEcho(QPlainTextEdit *pane, std::FILE *out = stderr);
    LogPaneEcho(QPlainTextEdit *pane, Sink sink);

private:
    // QTextDocument::contentsChange: the characters added at position.
    void echo(int position, int removed, int added);

    QPlainTextEdit *pane;
    Sink sink;
};
