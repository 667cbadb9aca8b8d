/*
 * Turns each insertion into a log pane's document into plain text for a sink. The stream
 * constructor wraps a FILE in a sink that writes the text as UTF-8 with one trailing newline and
 * flushes at once. The other constructor hooks the document's contentsChange signal, so echo can
 * read the inserted range back.
 */
#include "main_face/LogPaneEcho.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

LogPaneEcho::LogPaneEcho(QPlainTextEdit *pane, std::FILE *out)
    : LogPaneEcho(pane, [out](const QString &text) {
          const QByteArray bytes = text.toUtf8() + '\n';
          std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
          std::fflush(out);
      })
{}

LogPaneEcho::LogPaneEcho(QPlainTextEdit *pane, Sink sink) : pane(pane), sink(std::move(sink))
{
    connect(pane->document(), &QTextDocument::contentsChange, this, &LogPaneEcho::echo);
}

void LogPaneEcho::echo(int position, int, int added)
{
    if (added <= 0) {
        return;
    }
    QTextCursor cursor(pane->document());
    cursor.setPosition(position);
    // characterCount includes the paragraph separator every document keeps at its end, so the
    // selection stops before it even when position plus added reaches past that point.
    const int end = pane->document()->characterCount() - 1;
    cursor.setPosition(std::min(position + added, end), QTextCursor::KeepAnchor);
    // Blocks are separated by U+2029 in a selection; lines by U+2028 (an HTML <br>).
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text = text.trimmed();
    if (!text.isEmpty()) {
        sink(text);
    }
}
