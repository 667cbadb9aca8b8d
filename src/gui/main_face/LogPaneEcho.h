#pragma once

#include <QObject>

#include <cstdio>

class QPlainTextEdit;

// The window's -v: every text a log pane receives is also written to standard error as plain
// lines, as the command line prints its log. Ends with the object or the pane.
class LogPaneEcho final : public QObject
{
public:
    explicit LogPaneEcho(QPlainTextEdit *pane, std::FILE *out = stderr);

private:
    // QTextDocument::contentsChange: the characters added at position.
    void echo(int position, int removed, int added);

    QPlainTextEdit *pane;
    std::FILE *out;
};
